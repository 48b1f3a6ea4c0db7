#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "store/file_system.h"

// How one file is copied, on every system: the rules, their order and what a failure
// leaves behind.
namespace larkspan::store {

// How the copy of one file went.
struct FileOutcome {
    enum class Kind {
        copied,
        linked,  // a hard link to the same, unchanged file of an earlier copy
        gone,    // the source has no such file any more, or it is no file with content
        failed,  // `error` says why; nothing is left under the file's name
    };
    Kind kind = Kind::copied;
    std::error_code error;
    // The destination failed in a way that will repeat for every further file: it is
    // full, over its quota, read-only or gone.
    bool fatal = false;
    std::uintmax_t bytes = 0;  // the file's size, when copied or linked
};

// A copy that failed with `error`, on the destination's side or the source's.
FileOutcome failed(const std::error_code& error, bool destination);

// Copies the file `name` of `from` into `to` under the same name: content, modification
// and access times and the bits FileInfo::bits names; a file of that name in `to` is
// replaced. Where the file system cannot keep times at all, the copy goes without them;
// any other failure fails the file, once, without a second try. With `flush`, the file's
// data is sent on its way to the disk (FileSystem::flush_file_system makes sure it
// arrived).
FileOutcome copy_file(FileSystem& fs, const Folder& from, const std::filesystem::path& name,
                      const Folder& to, bool flush);

}  // namespace larkspan::store
