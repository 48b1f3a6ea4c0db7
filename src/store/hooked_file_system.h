#pragma once

#include <filesystem>

#include "store/file_system.h"
#include "store/tree_copy.h"

namespace larkspan::store {

// The native file system as a copy sees it when CopyOptions carries test hooks: each
// hook is asked before the call it stands for, and an error it returns is that call's.
// The write hook at the close of each file written below `dst`, the link hook at each
// link made there, the list hook at each listing of a folder below `src`. Lives only
// until the jobs' tests pass a file system of their own.
std::unique_ptr<FileSystem> hooked_file_system(FileSystem& real, const std::filesystem::path& src,
                                               const std::filesystem::path& dst,
                                               const CopyOptions& options);

}  // namespace larkspan::store
