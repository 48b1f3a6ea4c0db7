// Today's Local State with one profile's entry taken from a backup's, and nothing else
// changed.
#include "core/browser_files/local_state_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "support/browser_samples.h"

namespace larkspan::browser_files {
namespace {

using nlohmann::ordered_json;

// Keys out of alphabetical order, so that a writer that sorts them shows.
constexpr const char* today = R"({"zeta": {"b": 1, "a": [1.5, "x<y"]},
    "profile": {"last_used": "Default", "profiles_order": ["Default"],
                "info_cache": {"Default": {"name": "Today", "user_name": ""}}},
    "os_crypt": {"encrypted_key": "today's"}})";

// Differs from today's wherever a careless copy would show: another name for Default, Profile 1
// placed first in profiles_order, and another encrypted_key. Only the info_cache entry asked for
// may reach the result.
constexpr const char* backup = R"({"profile": {"profiles_order": ["Profile 1", "Default"],
    "info_cache": {"Default": {"name": "Then", "user_name": "a@example.com"},
                   "Profile 1": {"name": "Work", "avatar_icon": "chrome://theme/IDR_PROFILE_AVATAR_3"}}},
    "os_crypt": {"encrypted_key": "then"}})";

// ordered_json keeps keys as they were read, where the plain json type sorts them. That lets
// dump() of an expected value be compared as text, key order included.
ordered_json parsed(const std::string& text) {
    return ordered_json::parse(text);
}

TEST(LocalStateEdit, AddsTheProfileAndChangesNothingElse) {
    const auto edited = with_profile_entry(today, backup, "Profile 1");
    ASSERT_TRUE(edited.ok());
    ordered_json expected = parsed(today);
    expected["profile"]["info_cache"]["Profile 1"] =
        parsed(backup)["profile"]["info_cache"]["Profile 1"];
    // The new profile goes to the end of today's order; the backup's order, with Profile 1 first,
    // is not taken over. The braces hold two plain strings, so the library makes an array of them
    // and not an object.
    expected["profile"]["profiles_order"] = {"Default", "Profile 1"};
    EXPECT_EQ(edited.value(), expected.dump()) << "the same values, keys in today's order";
}

TEST(LocalStateEdit, ReplacesTheProfileInItsPlace) {
    const auto edited = with_profile_entry(today, backup, "Default");
    ASSERT_TRUE(edited.ok());
    ordered_json expected = parsed(today);
    // Assigning to a key that exists keeps its position in ordered_json. The entry is replaced
    // whole, so both name and user_name become the backup's.
    expected["profile"]["info_cache"]["Default"] =
        parsed(backup)["profile"]["info_cache"]["Default"];
    EXPECT_EQ(edited.value(), expected.dump()) << "profiles_order already has it";
}

// The browser's own file, given its own entry back, comes out byte for byte: the writing is
// the browser's compact form.
TEST(LocalStateEdit, TheBrowsersFileStaysAsItWas) {
    const std::string real = test::chromium_sample("local_state.json");
    for (const char* folder : {"Default", "Profile 1"}) {
        const auto edited = with_profile_entry(real, real, folder);
        ASSERT_TRUE(edited.ok()) << folder;
        EXPECT_EQ(edited.value(), real) << folder;
    }
}

TEST(LocalStateEdit, TodayWithoutProfilesGetsTheOne) {
    const auto edited = with_profile_entry(R"({"browser": {"x": 1}})", backup, "Profile 1");
    ASSERT_TRUE(edited.ok());
    // Both sides are parsed because the expected text is laid out over lines. The missing profile
    // and info_cache objects are made, but no profiles_order is added where today has none.
    EXPECT_EQ(parsed(edited.value()),
              parsed(R"({"browser": {"x": 1}, "profile": {"info_cache": {"Profile 1":
                  {"name": "Work", "avatar_icon": "chrome://theme/IDR_PROFILE_AVATAR_3"}}}})"));
}

TEST(LocalStateEdit, RefusesWhatItCannotEditSafely) {
    struct Case {
        const char* today;
        const char* backup;
        const char* folder;
        EntryCopyFault fault;
    };
    // Today's file must be an object at each level down to info_cache, or it counts as unreadable,
    // since the entry has to be written into it. The backup counts as unreadable only when it does
    // not parse: a valid "[]", or an entry that is a string and not an object, is reported as
    // having no entry.
    const Case cases[] = {
        {R"({"profile": )", backup, "Default", EntryCopyFault::today_unreadable},
        {"[]", backup, "Default", EntryCopyFault::today_unreadable},
        {R"({"profile": 5})", backup, "Default", EntryCopyFault::today_unreadable},
        {R"({"profile": {"info_cache": []}})", backup, "Default", EntryCopyFault::today_unreadable},
        {today, "{\"profile\"", "Default", EntryCopyFault::backup_unreadable},
        {today, backup, "Profile 9", EntryCopyFault::backup_has_no_entry},
        {today, R"({"profile": {"info_cache": {"Default": "Then"}}})", "Default",
         EntryCopyFault::backup_has_no_entry},
        {today, "[]", "Default", EntryCopyFault::backup_has_no_entry},
    };
    for (const Case& c : cases) {
        const auto edited = with_profile_entry(c.today, c.backup, c.folder);
        // The cases have no names, so both texts are printed to tell which one failed.
        ASSERT_FALSE(edited.ok()) << c.today << " / " << c.backup;
        EXPECT_EQ(edited.fault(), c.fault) << c.today << " / " << c.backup;
    }
}

}  // namespace
}  // namespace larkspan::browser_files
