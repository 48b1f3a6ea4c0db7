#pragma once

#include <string>
#include <string_view>

namespace larkspan::test {

// A file Chromium wrote, kept in tests/data/chromium (made with a scratch profile: no one's
// data): bookmarks.json (a `Bookmarks`), local_state.json (a `Local State` of two
// profiles) and preferences.json (a `Preferences`, trimmed to the profile and extensions).
std::string chromium_sample(std::string_view name);

}  // namespace larkspan::test
