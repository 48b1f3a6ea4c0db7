#pragma once

#include <system_error>

// How the store reads an error, from any system or file system: the portable codes
// (std::errc) the same everywhere, each system's own codes by its rules
// (native/system_rules.h).
namespace larkspan::store {

// A failure of a copy's destination that will come again for every further file: it is
// full, over its quota, read-only or gone.
bool repeats_for_every_file(const std::error_code& error);

// A failure that only a destination reports (full, over quota, read-only, too large,
// gone): where either side of a copy may have failed, this one was the destination's.
bool only_a_destination_reports(const std::error_code& error);

// The entry is not there (any more), or is no longer what it was listed as.
bool says_gone(const std::error_code& error);

// The system or the file system does not offer the call at all.
bool says_unsupported(const std::error_code& error);

// Another program's open file may stand in the way, for a moment: on Windows access
// denied, a sharing or a lock violation (store/fs/retry_rule.h tries such calls again). Never
// on POSIX, where an open file can be renamed and removed.
bool says_held(const std::error_code& error);

// The place refuses to be written to: permission denied, a read-only file system, a
// write-protected disk.
bool says_not_writable(const std::error_code& error);

// The system refused for want of permission (a read-only folder, say).
bool says_denied(const std::error_code& error);

}  // namespace larkspan::store
