#pragma once

#include <filesystem>
#include <memory>

#include "store/fs/file_system.h"

namespace larkspan::store {

// A claim on the file `path` (created when missing) that the system releases when its
// holder ends, however it ends: exclusive, or shared with other shared claims. The file is
// removed when the last claim is let go.
class FileLock {
  public:
    // The claim, or nothing when another holder has it in a way that excludes this one.
    // Throws Error (Fault::not_a_file) when a link, a folder or anything else but a file
    // stands at `path`; std::filesystem::filesystem_error when the file cannot be made or
    // opened otherwise.
    static std::unique_ptr<FileLock> try_take(FileSystem& fs, const std::filesystem::path& path,
                                              LockKind kind = LockKind::exclusive);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    FileLock(FileSystem& fs, std::unique_ptr<Lock> lock);
    FileSystem& fs_;
    std::unique_ptr<Lock> lock_;
};

}  // namespace larkspan::store
