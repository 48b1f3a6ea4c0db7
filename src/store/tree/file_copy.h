#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <system_error>

#include "store/fs/file_system.h"
#include "store/tree/content_hash.h"
#include "store/tree/file_record.h"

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
    // When copied or linked: the source's modification time and the bits the copy carries,
    // and, where asked for, the hash of its content.
    FileTime modified{};
    std::uint32_t bits = 0;
    std::optional<ContentHash> hash{};
    // When copied by what was recorded of the file (CopyOptions::source_records): that
    // record.
    const FileRecord* recorded = nullptr;
};

// A copy that failed with `error`, on the destination's side or the source's.
FileOutcome failed(const std::error_code& error, bool destination);
// A copy cut off by a stop (FileRules::stop): failed with operation_canceled.
FileOutcome cancelled();

// How the files of a copy are made.
struct FileRules {
    // Whether each file's data is sent on its way to the disk as it is written
    // (FileSystem::flush_file_system makes sure it arrived).
    bool flush = false;
    // Whether the content is hashed as it is copied: then it passes through memory, read
    // once, rather than being copied inside the system.
    bool hash = false;
    // Whether the copy is made without write permission (its true bits are in the outcome).
    bool read_only = false;
    // Whether the copy gets write permission for its owner: for a copy of a backup whose
    // files carry none, and whose true bits are not known.
    bool owner_writable = false;
    // Once requested, a copy ends between two pieces of a file: the file fails with
    // operation_canceled and nothing of it is kept. A file of gigabytes never holds up a
    // stop until its end.
    std::stop_token stop{};
};

// Copies the file `name` of `from` into `to` under the same name: content, modification
// and access times and the bits FileInfo::bits names, as far as a copy carries them
// (carried_bits: never setuid, setgid or sticky); a file of that name in `to` is
// replaced. With `recorded` (what was recorded of the file, as a backup's manifest does), the
// copy gets the bits and modification time recorded instead of the source's. Where the file system
// cannot keep times at all, the copy goes without them; any other failure fails the file,
// once, without a second try.
FileOutcome copy_file(FileSystem& fs, const Folder& from, const std::filesystem::path& name,
                      const Folder& to, const FileRules& rules,
                      const FileRecord* recorded = nullptr);

// Reads the rest of `file` and hashes it; the number of bytes read comes in `bytes`. A stop
// requested on `stop` ends the reading with operation_canceled.
Result<ContentHash> hash_rest(FileSystem& fs, File& file, std::uint64_t& bytes,
                              std::stop_token stop = {});

}  // namespace larkspan::store
