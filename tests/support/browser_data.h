#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A browser's data folder as the browser leaves it, made by a test: Local State with its
// profiles and password key, Last Version, and in each profile Preferences and Bookmarks.
namespace larkspan::test {

struct TestBookmark {
    std::string folder;  // its folders' names from the root: "Bookmarks bar/Work"
    std::string title;
    std::string url;
};

struct TestProfile {
    std::string folder;   // "Default", "Profile 1"
    std::string name;     // as the browser shows it
    std::string account;  // the signed-in account, or empty
    // Without any: no Bookmarks file, as before the first bookmark.
    std::vector<TestBookmark> bookmarks;
    int extensions = 0;  // the user's; one of the browser's own parts comes on top
    bool crashed = false;
};

// A Bookmarks file holding `bookmarks`, each folder made where it is first named.
std::string bookmarks_json(const std::vector<TestBookmark>& bookmarks);

// Local State listing `profiles`, in their order, with `key` as the password key (none
// where empty).
std::string local_state_json(const std::vector<TestProfile>& profiles, const std::string& key);

// Writes the data folder at `data`: Local State, Last Version (`version`), and each profile.
void write_browser_data(const std::filesystem::path& data, const std::vector<TestProfile>& profiles,
                        const std::string& key, const std::string& version = "156.0.8078.159");

// Writes one profile folder of `data` (not its Local State entry).
void write_profile(const std::filesystem::path& data, const TestProfile& profile);

}  // namespace larkspan::test
