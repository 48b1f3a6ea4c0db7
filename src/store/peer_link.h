#pragma once

#include <cstdint>
#include <optional>

#include "store/file_system.h"

// When a file of a copy counts as unchanged since an earlier copy, which then lends it
// by a hard link instead of a second copy. The same rule on every system.
namespace larkspan::store {

// Whether `entry` of `from`, read as a copy reads it (through a link), stands unchanged
// in `peer` under the same name: a plain file there (not a link) of the same size,
// modification time (to the file system's precision) and bits.
bool unchanged_in(FileSystem& fs, const Folder& from, const Entry& entry, const Folder& peer);

// What copying `entry` of `from` writes beside `peer` (which may be null: no earlier
// copy): nothing when it stands unchanged there, otherwise its size (0 when that cannot
// be read).
std::uintmax_t bytes_to_copy(FileSystem& fs, const Folder& from, const Entry& entry,
                             const Folder* peer);

// Makes `entry` of `from` in `to` a hard link to the file of that name in `peer`, when it
// stands unchanged there, and gives the file's size. Nothing when it does not, or when the
// link cannot be made (a file system without hard links, the limit of links to one file,
// no permission): the caller then copies the file.
std::optional<std::uint64_t> link_if_unchanged(FileSystem& fs, const Folder& from,
                                               const Entry& entry, const Folder& peer,
                                               const Folder& to);

}  // namespace larkspan::store
