#pragma once

#include <string>
#include <string_view>

#include "core/browser_files/browser_json.h"
#include "core/browser_files/read_outcome.h"

// The change to today's `Local State` that restoring one profile from a backup needs: the
// browser lists its profiles, and shows their names and accounts, from
// `profile.info_cache`.
namespace larkspan::browser_files {

enum class EntryCopyFault {
    today_unreadable,     // today's file is not JSON, or not an object with an object
                          // `profile.info_cache` (where it has them)
    backup_unreadable,    // the backup's file is not JSON
    backup_has_no_entry,  // the backup's file lists no such profile
};

// Today's `Local State` with the backup's `profile.info_cache` entry for `folder` in it,
// added or in place of today's, `folder` added at the end of `profile.profiles_order`
// where that list lacks it (the browser otherwise sorts the whole list anew, losing the
// user's order), and taken out of `profiles.profiles_deleted`, the profiles the browser
// removes at its next start (the paths of their folders). Nothing else changes as JSON: every other
// value, and the order of every object's keys, are today's. The text is written compact, as the
// browser writes the file, so only the spelling of equal values may differ (an escaped "<", say);
// the browser reads any valid JSON and writes the file in its own way the next time it saves it.
ReadOutcome<std::string, EntryCopyFault> with_profile_entry(std::string_view today,
                                                            std::string_view backup,
                                                            const std::string& folder);

// Whether `local_state` keeps the profile `folder` as the browser would go on showing it:
// listed in `profile.info_cache`, and not among the profiles it removes at its next start.
// False also when the file cannot be read.
bool keeps_profile(std::string_view local_state, const std::string& folder);

}  // namespace larkspan::browser_files
