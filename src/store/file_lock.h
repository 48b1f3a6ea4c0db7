#pragma once

#include <filesystem>
#include <memory>

#include "store/file_system.h"

namespace larkspan::store {

// An exclusive claim on the file `path` (created when missing) that the system releases
// when its holder ends, however it ends. The file is removed when the claim is let go.
class FileLock {
  public:
    // The claim, or nothing when another holder has it. Throws
    // std::filesystem::filesystem_error when the file cannot be made or opened.
    static std::unique_ptr<FileLock> try_take(FileSystem& fs, const std::filesystem::path& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    FileLock(FileSystem& fs, std::unique_ptr<Lock> lock);
    FileSystem& fs_;
    std::unique_ptr<Lock> lock_;
};

}  // namespace larkspan::store
