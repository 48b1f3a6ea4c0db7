#pragma once

#include <filesystem>
#include <string_view>

#include "store/file_system.h"

namespace larkspan::store {

// Replaces the content of `file` with `bytes`: written to a new file beside it, flushed
// to the disk, then renamed over it, so it never holds a part. Throws
// std::filesystem::filesystem_error; the file is then as it was, and the new one is gone.
void replace_file_content(FileSystem& fs, const std::filesystem::path& file,
                          std::string_view bytes);

}  // namespace larkspan::store
