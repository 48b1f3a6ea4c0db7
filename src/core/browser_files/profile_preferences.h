#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What a profile's preference files say about it: `Preferences`, and `Secure Preferences`,
// where the browser keeps the settings it protects from tampering (on Windows and macOS the
// extensions' among them; on Linux they stay in `Preferences`).
namespace larkspan::browser_files {

struct PreferenceFacts {
    // How many extensions the user has installed: the entries of `extensions.settings` in
    // either file (one in both counts once), less the browser's own parts that happen to be
    // extensions (locations 5 and 10, component and external component, which its
    // extensions page never shows) and those it installed by default
    // (`was_installed_by_default`). Nothing when neither file can be read.
    std::optional<std::size_t> extensions;
    // Whether the browser closed the profile cleanly the last time it had it open, from
    // `profile.exit_type`: it writes "Crashed" there as it opens the profile, and "Normal",
    // or "SessionEnded" when the system's session ended, as it closes it. Nothing when
    // `Preferences` cannot be read or holds another value.
    std::optional<bool> clean_exit;
    // The profile's name as `Preferences` keeps it (`profile.name`).
    std::optional<std::string> name;

    bool operator==(const PreferenceFacts&) const = default;
};

// Either file may be missing (nothing) or broken; each is read once. Never throws.
PreferenceFacts preference_facts(std::optional<std::string_view> preferences,
                                 std::optional<std::string_view> secure_preferences);

}  // namespace larkspan::browser_files
