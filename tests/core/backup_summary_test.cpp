// A backup's summary from the browser's files: profiles, their bookmarks and extensions,
// the clean exit, the version and the password key's fingerprint; and its JSON form.
#include "core/browser_files/backup_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/browser_files/browser_json.h"
#include "core/browser_files/summary_json.h"
#include "support/browser_samples.h"

namespace larkspan::browser_files {
namespace {

using nlohmann::json;

// The two keys begin alike and differ only near their ends, so a fingerprint taken from the
// opening characters alone would make KeyMatchesOnlyTheSameKey fail.
constexpr const char* first_key = "RFBBUEkBAAAA0Iyd3wEV0RGMegDAT8KX6wEAAABmaXJzdCBrZXk=";
constexpr const char* second_key = "RFBBUEkBAAAA0Iyd3wEV0RGMegDAT8KX6wEAAABzZWNvbmQga2V5";

// Builds a Local State with traps for profile_folders: two cache entries whose names lead out of
// the browser's folder, and an order that names a profile the cache lacks and repeats "Profile 1".
// "Profile 2" has a blank name and account, which must count as none.
std::string local_state(const char* key) {
    json state = {
        {"profile",
         {{"info_cache",
           {{"Default", {{"name", "Anna"}, {"user_name", "anna@example.com"}, {"gaia_name", "A"}}},
            {"Profile 1", {{"name", "Work"}, {"user_name", "anna@work.example"}}},
            {"Profile 2", {{"name", ""}, {"user_name", ""}}},
            {"..", {{"name", "Not a folder of its own"}}},
            {"Profile 3/../..", {{"name", "Neither"}}}}},
          {"profiles_order", {"Profile 1", "Missing", "Default", "Profile 1"}}}}};
    // A null key leaves out os_crypt altogether, which is how the tests get a Local State without
    // a key.
    if (key != nullptr) {
        state["os_crypt"] = {{"encrypted_key", key}};
    }
    return json_text(state);
}

// Preferences as the browser writes them: the exit type, and extensions from where they
// came (5 and 10 are the browser's own parts).
std::string preferences(const char* exit_type, const json& extensions = json::object()) {
    // This name is in no cache entry, so a summary that shows it must have taken it from
    // Preferences. "Profile 2" does, its cached name being blank, while "Default" keeps "Anna"
    // from Local State.
    json file = {{"profile", {{"exit_type", exit_type}, {"name", "From preferences"}}}};
    // Without extensions the whole section is absent. The summary must still count 0 for such a
    // profile, since its Preferences were there to read.
    if (!extensions.empty()) {
        file["extensions"] = {{"settings", extensions}};
    }
    return json_text(file);
}

// Either value can keep an extension out of the count: location 5 or 10, or the default flag,
// which rules out "docs" although its location 1 counts elsewhere.
json extension(int location, bool by_default = false) {
    return {{"location", location}, {"was_installed_by_default", by_default}};
}

// Each profile stands for another state of the files: complete, crashed with a cut-off Bookmarks
// file, without bookmarks, and with no files at all. TellsTheProfilesAndTheBrowser lists the
// results in this same order, so a profile added or moved here must be changed there too.
BrowserFiles made_backup() {
    BrowserFiles files;
    files.local_state = local_state(first_key);
    files.last_version = "156.0.8078.159\n";
    // As on Linux: the extensions in Preferences.
    files.profiles.push_back({"Default",
                              preferences("Normal", {{"pdf", extension(5)},
                                                     {"webstore", extension(1)},
                                                     {"unpacked", extension(4)}}),
                              std::nullopt, test::chromium_sample("bookmarks.json")});
    // As on Windows: the extensions in Secure Preferences; one is in both files.
    files.profiles.push_back({"Profile 1", preferences("Crashed", {{"webstore", extension(1)}}),
                              json_text(json{{"extensions",
                                              {{"settings",
                                                {{"webstore", extension(1)},
                                                 {"policy", extension(7)},
                                                 {"docs", extension(1, true)},
                                                 {"cast", extension(10)},
                                                 {"sidebar", extension(2)}}}}}}),
                              R"({"roots": {"bookmark_bar": )"});
    // Never given a bookmark: the browser has written no Bookmarks file.
    files.profiles.push_back(
        {"Profile 2", preferences("SessionEnded"), std::nullopt, std::nullopt});
    // Local State does not know this folder either, yet it must still get its line in the summary,
    // with no name or account.
    files.profiles.push_back({"Profile 4", std::nullopt, std::nullopt, std::nullopt});
    return files;
}

TEST(BackupSummary, TellsTheProfilesAndTheBrowser) {
    const BackupSummary summary = summarize(made_backup());
    // Bookmarks tell missing from broken: no file gives 0, the cut-off file of "Profile 1" gives
    // no count. Extensions have no count only when neither preferences file is there, as for
    // "Profile 4". "Profile 1" has 3: webstore, counted once though it is in both files, policy
    // and sidebar; docs came by default and cast is the browser's own.
    const std::vector<ProfileSummary> profiles = {
        {"Default", "Anna", "anna@example.com", 4, 2, true},
        {"Profile 1", "Work", "anna@work.example", std::nullopt, 3, false},
        {"Profile 2", "From preferences", std::nullopt, 0, 0, true},
        {"Profile 4", std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt},
    };
    // The loop indexes both lists by the same i, so a difference in length has to end the test
    // here.
    ASSERT_EQ(summary.profiles.size(), profiles.size());
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        EXPECT_EQ(summary.profiles[i], profiles[i]) << profiles[i].folder;
    }
    EXPECT_EQ(summary.clean_exit, false) << "a profile crashed";
    EXPECT_EQ(summary.browser_version, "156.0.8078.159");
    ASSERT_TRUE(summary.key_fingerprint.has_value());
    // The prefix has 9 characters and the digest 32, which is 128 bits in hexadecimal, so 41 in
    // all.
    EXPECT_EQ(summary.key_fingerprint->size(), std::string("xxh3-128:").size() + 32);
    EXPECT_TRUE(summary.key_fingerprint->starts_with("xxh3-128:"));
    // The summary is written out as JSON, so the key's own text must not appear in the
    // fingerprint.
    EXPECT_EQ(summary.key_fingerprint->find(first_key), std::string::npos);
}

TEST(BackupSummary, ProfileFoldersInTheBrowsersOrderAndNoneOutside) {
    // "Profile 1" leads because profiles_order does, "Missing" and the second "Profile 1" drop
    // out, and "Profile 2", which the order leaves out, comes last.
    EXPECT_EQ(profile_folders(local_state(nullptr)),
              (std::vector<std::string>{"Profile 1", "Default", "Profile 2"}));
    // A cache that is a list, or text that is no JSON, gives no folders rather than an error.
    EXPECT_TRUE(profile_folders(R"({"profile": {"info_cache": [1]}})").empty());
    EXPECT_TRUE(profile_folders("{").empty());
    // Without profiles_order the names come out sorted, A before B. The third name reads as C\D
    // once the JSON is parsed and is dropped for its backslash.
    EXPECT_EQ(profile_folders(R"({"profile": {"info_cache": {"B": {}, "A": {}, "C\\D": {}}}})"),
              (std::vector<std::string>{"A", "B"}));
}

// The real files of a profile Chromium made and closed at the end of its session.
TEST(BackupSummary, ReadsTheBrowsersOwnFiles) {
    BrowserFiles files;
    files.local_state = test::chromium_sample("local_state.json");
    files.last_version = "156.0.8078.159";
    for (const std::string& folder : profile_folders(*files.local_state)) {
        files.profiles.push_back({folder, std::nullopt, std::nullopt, std::nullopt});
    }
    // Guards the indexes 0 and 1 used below; the sample's files go to the first folder, which must
    // be "Default".
    ASSERT_EQ(files.profiles.size(), 2u);
    files.profiles[0].preferences = test::chromium_sample("preferences.json");
    files.profiles[0].bookmarks = test::chromium_sample("bookmarks.json");
    const BackupSummary summary = summarize(files);
    // The command-line extension counts, the built-in PDF viewer does not.
    EXPECT_EQ(summary.profiles[0],
              (ProfileSummary{"Default", "Your Chromium", std::nullopt, 4, 1, true}));
    // This profile was given no files, so its name can only come from Local State.
    EXPECT_EQ(summary.profiles[1].name, "Person 1");
    EXPECT_EQ(summary.clean_exit, true);
    EXPECT_EQ(summary.key_fingerprint, std::nullopt) << "Linux keeps the key elsewhere";
}

// Any crash anywhere makes the backup unclean, whatever the order; no exit known, no answer.
TEST(BackupSummary, CleanOnlyWhenNoProfileCrashed) {
    struct Case {
        std::vector<const char*> exits;  // nullptr: no Preferences
        std::optional<bool> clean;
    };
    // "Restarted" stands for an exit type the summary does not know. It weighs as little as
    // missing Preferences: beside "Normal" the answer is true, alone there is none.
    const Case cases[] = {
        {{"Normal", "SessionEnded"}, true}, {{"Normal", "Crashed"}, false},
        {{"Crashed", "Normal"}, false},     {{nullptr, "Normal"}, true},
        {{"Normal", "Restarted"}, true},    {{nullptr}, std::nullopt},
        {{"Restarted"}, std::nullopt},      {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        // No Local State is set here, so the summary must also work from profiles alone.
        BrowserFiles files;
        for (const char* exit_type : c.exits) {
            files.profiles.push_back(
                {"P", exit_type ? std::optional(preferences(exit_type)) : std::nullopt,
                 std::nullopt, std::nullopt});
        }
        EXPECT_EQ(summarize(files).clean_exit, c.clean) << c.exits.size() << " profiles";
    }
}

TEST(BackupSummary, VersionOnlyWhenTheFileHoldsOne) {
    // White space around the version is cut off, and text that is not a version gives none, just
    // as a missing file does.
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {"156.0.8078.159", "156.0.8078.159"},
        {" 120.0.1\r\n", "120.0.1"},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"<html>", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [text, version] : cases) {
        BrowserFiles files;
        files.last_version = text;
        EXPECT_EQ(summarize(files).browser_version, version) << text.value_or("none");
    }
}

TEST(BackupSummary, KeyMatchesOnlyTheSameKey) {
    const BackupSummary backup = summarize(made_backup());
    // The answer has three values: false means another key, while no value means that one side has
    // no key to compare. Callers must not take the second for the first.
    EXPECT_EQ(key_matches(backup, local_state(first_key)), true);
    EXPECT_EQ(key_matches(backup, local_state(second_key)), false);
    EXPECT_EQ(key_matches(backup, local_state(nullptr)), std::nullopt);
    EXPECT_EQ(key_matches(backup, R"({"os_crypt": {"encrypted_key": 5}})"), std::nullopt);
    EXPECT_EQ(key_matches(backup, "not json"), std::nullopt);
    // A copy loses its fingerprint, so even the key the backup was made with gives no answer.
    BackupSummary keyless = backup;
    keyless.key_fingerprint.reset();
    EXPECT_EQ(key_matches(keyless, local_state(first_key)), std::nullopt);
}

TEST(SummaryJson, ReadsBackWhatItWrote) {
    const BackupSummary summary = summarize(made_backup());
    const std::string text = json_text(summary_json(summary), 2);
    // The backup has profiles with missing values, so this also proves that they come back as
    // missing and not as 0 or false.
    EXPECT_EQ(read_summary(text), summary);

    const json written = json::parse(text);
    EXPECT_EQ(written["profiles"][0], json::parse(R"({"folder": "Default", "name": "Anna",
        "account": "anna@example.com", "bookmarks": 4, "extensions": 2, "clean_exit": true})"));
    // A missing value is written as null under its key; the key itself is not left out.
    EXPECT_EQ(written["profiles"][3]["extensions"], nullptr);
    EXPECT_EQ(written["clean_exit"], false);
    EXPECT_EQ(written["browser_version"], "156.0.8078.159");
    EXPECT_EQ(written["key_fingerprint"], *summary.key_fingerprint);
}

TEST(SummaryJson, AFolderNameThatIsNotUtf8StillWritesJson) {
    BackupSummary summary;
    // The byte ff cannot occur in UTF-8, and nlohmann's dump throws on such text by default. Here
    // it must become U+FFFD, the bytes ef bf bd, so this folder name does not read back as it was.
    summary.profiles.push_back({"Profile \xff", std::nullopt, std::nullopt, 0, 0, std::nullopt});
    const auto read = read_summary(json_text(summary_json(summary)));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->profiles.at(0).folder, "Profile \xef\xbf\xbd");
}

TEST(SummaryJson, ToleratesBrokenFiles) {
    for (const char* broken : {"", "{", "[]", "null", "\"summary\""}) {
        EXPECT_EQ(read_summary(broken), std::nullopt) << broken;
    }
    // A value of the wrong type, or a count below zero, is lost alone and its profile stays. An
    // entry without a folder, or one that is no object, is dropped whole, which leaves one profile
    // of three. Unknown keys are passed over.
    const auto odd = read_summary(R"({"profiles": [
        {"folder": "Default", "name": 5, "bookmarks": "many", "extensions": -1, "later": true},
        {"name": "no folder"}, 7],
        "clean_exit": "yes", "browser_version": 156, "from_a_later_version": {}})");
    ASSERT_TRUE(odd.has_value());
    EXPECT_EQ(odd->profiles,
              (std::vector<ProfileSummary>{{"Default", std::nullopt, std::nullopt, std::nullopt,
                                            std::nullopt, std::nullopt}}));
    EXPECT_EQ(odd->clean_exit, std::nullopt);
    EXPECT_EQ(odd->browser_version, std::nullopt);
    EXPECT_EQ(read_summary(R"({"profiles": 3})")->profiles.size(), 0u);
}

}  // namespace
}  // namespace larkspan::browser_files
