#pragma once

#include <filesystem>
#include <vector>

#include "platform/file_identity.h"
#include "store/fs/file_system.h"

namespace larkspan::store {

// True when `a` and `b` are the same folder or one lies inside the other, compared after
// making both absolute and resolving the links to folders on their way ("a/../b" and a
// trailing separator cannot hide it; letter case is ignored on Windows), and by the
// identities of the folders on each one's way up (a bind mount or a second drive letter
// cannot hide it either). Links and identities are read through `fs`. Throws
// std::filesystem::filesystem_error when either folder stands but its identity cannot be
// read: then nothing could prove the two apart.
bool folders_overlap(FileSystem& fs, const std::filesystem::path& a,
                     const std::filesystem::path& b);

// The identities of the folder at `path` and of every folder above it, on its way as
// written and with its links resolved, each once: a folder that has one of them is that
// folder or holds it, whatever name reaches it (a bind mount, a second drive letter). What
// cannot be looked at is not among them.
std::vector<platform::FileIdentity> identities_holding(FileSystem& fs,
                                                       const std::filesystem::path& path);

// Throws Error (Fault::copy_onto_itself, copy_into_source or copy_clears_source, with
// both folders) when copying `src` onto `dst` would copy the copy into itself or clear
// the source, by their paths as folders_overlap resolves them.
void refuse_overlapping_copy(FileSystem& fs, const std::filesystem::path& src,
                             const std::filesystem::path& dst);

}  // namespace larkspan::store
