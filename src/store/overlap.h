#pragma once

#include <filesystem>

namespace larkspan::store {

// True when `a` and `b` are the same folder or one lies inside the other, compared after
// making both absolute and resolving links ("a/../b" and a trailing separator cannot
// hide it; letter case is ignored on Windows), and by the identities of the folders on
// each one's way up (a bind mount or a second drive letter cannot hide it either).
bool folders_overlap(const std::filesystem::path& a, const std::filesystem::path& b);

// Throws Error (Fault::copy_onto_itself, copy_into_source or copy_clears_source, with
// both folders) when copying `src` onto `dst` would copy the copy into itself or clear
// the source.
void refuse_overlapping_copy(const std::filesystem::path& src, const std::filesystem::path& dst);

}  // namespace larkspan::store
