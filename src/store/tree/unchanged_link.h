#pragma once

#include <cstdint>
#include <optional>

#include "store/fs/file_system.h"
#include "store/text/path_text.h"
#include "store/tree/file_copy.h"
#include "store/tree/file_record.h"

// When a file of a copy counts as unchanged since an earlier copy, which then lends it
// by a hard link instead of a second copy. The same rule on every system.
namespace larkspan::store {

// The folder of an earlier copy that matches a folder being copied, and what was recorded
// of the earlier copy's files when it was made (null when nothing was, or nothing to be
// trusted).
struct EarlierFolder {
    const Folder& folder;
    const RecordedFiles* records;
};

// Whether `entry` of `from` (at `rel_path` within the copy), read as a copy reads it
// (through a link), stands unchanged in `earlier` under the same name: a plain file there
// (not a link) that no one may write to, so linking it changes nothing of the earlier
// copy, and
//  - where the earlier copy's files were recorded: the file's record has the source's
//    size, modification time (to the file system's precision) and bits, and the earlier
//    file still has that size and time, so a file changed inside the earlier copy is not
//    spread to the next;
//  - where they were not: the earlier file has the source's size, time and bits.
// The size, time and bits of the source come back, with the hash the record gives.
std::optional<FileOutcome> unchanged_in(FileSystem& fs, const Folder& from, const Entry& entry,
                                        const PathText& rel_path, const EarlierFolder& earlier);

// What copying `entry` of `from` writes beside `earlier` (which may be null: no earlier
// copy): nothing when it stands unchanged there, otherwise the data it holds (its size,
// less its holes; 0 when that cannot be read).
std::uintmax_t bytes_to_copy(FileSystem& fs, const Folder& from, const Entry& entry,
                             const PathText& rel_path, const EarlierFolder* earlier);

// Makes `entry` of `from` in `to` a hard link to the file of that name in `earlier`, when
// it stands unchanged there, and tells how (FileOutcome::Kind::linked). With `hash`, a
// file the earlier copy's records give no hash for is read once for it. Nothing when it
// does not stand unchanged, or when the link cannot be made (a file system without hard
// links, the limit of links to one file, no permission) or the file not read: the caller
// then copies the file. A stop requested on `stop` while the file is read for its hash
// fails it with operation_canceled, as a copy cut off does.
std::optional<FileOutcome> link_if_unchanged(FileSystem& fs, const Folder& from, const Entry& entry,
                                             const PathText& rel_path, const EarlierFolder& earlier,
                                             const Folder& to, bool hash,
                                             std::stop_token stop = {});

}  // namespace larkspan::store
