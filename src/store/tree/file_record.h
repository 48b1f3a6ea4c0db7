#pragma once

#include <cstdint>

#include "store/fs/file_system.h"
#include "store/text/path_text.h"
#include "store/tree/content_hash.h"

// What was recorded of the files of a tree when it was copied (a backup's manifest records
// them): what a later copy trusts about them over what it finds on the disk.
namespace larkspan::store {

struct FileRecord {
    std::uint64_t size = 0;
    FileTime modified;
    std::uint32_t bits = 0;  // as the source had them (FileInfo::bits)
    ContentHash hash;
};

// The records of a tree's files, by path within the tree. Asked from several threads at
// once, once for each file copied.
class RecordedFiles {
  public:
    // The record of the file at `path` (in the system's form), or null when there is none.
    virtual const FileRecord* find(const PathText& path) const = 0;

  protected:
    RecordedFiles() = default;
    RecordedFiles(const RecordedFiles&) = default;
    RecordedFiles& operator=(const RecordedFiles&) = default;
    ~RecordedFiles() = default;
};

}  // namespace larkspan::store
