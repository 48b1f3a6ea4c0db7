#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/browser_files/profile_preferences.h"

// What a backup of the browser's data folder holds, in a few facts read from its files: the
// profiles, their bookmarks and extensions, whether the browser had closed cleanly, its
// version, and which password key it had. Pure: the files come as text.
namespace larkspan::browser_files {

// One profile folder's files; nothing for a file that is missing or cannot be read.
struct ProfileFiles {
    std::string folder;  // "Default", "Profile 1", ...
    std::optional<std::string> preferences;
    std::optional<std::string> secure_preferences;
    std::optional<std::string> bookmarks;
};

struct BrowserFiles {
    std::optional<std::string> local_state;
    std::optional<std::string> last_version;  // `Last Version`: the browser's version
    std::vector<ProfileFiles> profiles;
};

// Each fact is nothing where the files cannot tell it.
struct ProfileSummary {
    std::string folder;
    std::optional<std::string> name;        // as the browser shows it
    std::optional<std::string> account;     // the signed-in account's e-mail address
    std::optional<std::size_t> bookmarks;   // links; 0 without a `Bookmarks` file (the
                                            // browser writes it at the first bookmark)
    std::optional<std::size_t> extensions;  // see PreferenceFacts::extensions
    std::optional<bool> clean_exit;         // see PreferenceFacts::clean_exit

    bool operator==(const ProfileSummary&) const = default;
};

struct BackupSummary {
    std::vector<ProfileSummary> profiles;
    // False when any profile was last closed by a crash: its files may be caught half
    // written, whenever that was (a profile not opened since keeps its crash). True when
    // none was and at least one closed cleanly; nothing when no profile tells.
    std::optional<bool> clean_exit;
    std::optional<std::string> browser_version;
    std::optional<std::string> key_fingerprint;  // see password_key.h

    bool operator==(const BackupSummary&) const = default;
};

// The profile folders `Local State` lists (`profile.info_cache`): in the order of
// `profile.profiles_order`, then the rest by name. Only plain folder names, so that none
// leads out of the data folder: not empty, not "." or "..", without a separator (/ \ :) or
// a control character. None when the file cannot be read.
std::vector<std::string> profile_folders(std::string_view local_state);

// The summary of `files`: a profile for each of `files.profiles`, in that order, named from
// `Local State` (else from its `Preferences`). Never throws: a broken file leaves its facts
// as nothing.
BackupSummary summarize(const BrowserFiles& files);

// What one profile's own files say, each read once, apart from the rest (so that a caller
// may read them as they come).
struct ProfileFacts {
    std::optional<std::size_t> bookmarks;  // as ProfileSummary::bookmarks
    PreferenceFacts preferences;
};
// The links of a `Bookmarks` file: 0 without one; nothing for one that does not read.
std::optional<std::size_t> bookmark_count(const std::optional<std::string>& bookmarks);

// The same summary from facts read apart: a profile for each of `profiles` (its folder and
// facts), in that order, named from `local_state`; the version from `last_version`.
BackupSummary summarize(const std::optional<std::string>& local_state,
                        const std::optional<std::string>& last_version,
                        const std::vector<std::pair<std::string, ProfileFacts>>& profiles);

// Whether a backup's password key is the one in today's `Local State`: nothing where either
// side has none.
std::optional<bool> key_matches(const BackupSummary& backup, std::string_view local_state_today);

}  // namespace larkspan::browser_files
