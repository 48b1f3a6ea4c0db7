/*
 * Turns short test descriptions into a browser's JSON files and writes them to disk.
 * write_browser_data writes the two files at the top of the data folder, then passes each profile
 * to write_profile, which calls bookmarks_json only for a profile that has bookmarks. ordered_json
 * keeps keys in the order they are inserted here, and the dates and checksum are fixed, so the
 * same input gives the same text.
 */
#include "support/browser_data.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"

namespace larkspan::test {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

ordered_json folder_node(const std::string& name) {
    return {{"children", ordered_json::array()},
            {"date_added", "13300000000000000"},
            {"date_modified", "13300000000000000"},
            {"name", name},
            {"type", "folder"}};
}

// The folder at `path` ("Bookmarks bar/Work/Old") below the roots, made where missing.
ordered_json& folder_at(ordered_json& roots, const std::string& path) {
    const auto slash = path.find('/');
    // Without a slash the count is npos, so the whole path is the root's name.
    const std::string root = path.substr(0, slash);
    // A root that is neither of the two named here, an empty one included, falls to the bookmarks
    // bar.
    const char* key = root == "Other bookmarks"    ? "other"
                      : root == "Mobile bookmarks" ? "synced"
                                                   : "bookmark_bar";
    ordered_json* node = &roots[key];
    std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
    // Each round goes one folder deeper: a rest of "Work/Old" finds or makes "Work", then "Old"
    // inside it.
    while (!rest.empty()) {
        const auto next = rest.find('/');
        const std::string name = rest.substr(0, next);
        rest = next == std::string::npos ? "" : rest.substr(next + 1);
        ordered_json& children = (*node)["children"];
        auto found = std::find_if(children.begin(), children.end(), [&](const ordered_json& child) {
            return child["type"] == "folder" && child["name"] == name;
        });
        if (found == children.end()) {
            children.push_back(folder_node(name));
            // push_back can move the array's elements, so the iterator from the search is no
            // longer usable and is taken anew.
            found = children.end() - 1;
        }
        node = &*found;
    }
    // This refers into the parent's array, so it holds only until a sibling is added there;
    // bookmarks_json uses it at once.
    return *node;
}

}  // namespace

std::string bookmarks_json(const std::vector<TestBookmark>& bookmarks) {
    ordered_json roots = {{"bookmark_bar", folder_node("Bookmarks bar")},
                          {"other", folder_node("Other bookmarks")},
                          {"synced", folder_node("Mobile bookmarks")}};
    // Ids run over the bookmarks only, in the order given: three of them get 4, 5 and 6, and
    // folders carry none.
    int id = 4;
    for (const TestBookmark& bookmark : bookmarks) {
        folder_at(roots, bookmark.folder)["children"].push_back(
            {{"date_added", "13300000000000000"},
             {"id", std::to_string(id++)},
             {"name", bookmark.title},
             {"type", "url"},
             {"url", bookmark.url}});
    }
    return ordered_json{{"checksum", "0"}, {"roots", roots}, {"version", 1}}.dump(3);
}

std::string local_state_json(const std::vector<TestProfile>& profiles, const std::string& key) {
    // Made an object outright, so that without profiles it is written as {} and not as null.
    ordered_json cache = ordered_json::object();
    ordered_json order = ordered_json::array();
    for (const TestProfile& profile : profiles) {
        cache[profile.folder] = {{"avatar_icon", "chrome://theme/IDR_PROFILE_AVATAR_26"},
                                 {"name", profile.name},
                                 {"user_name", profile.account}};
        order.push_back(profile.folder);
    }
    ordered_json state = {{"browser", {{"enabled_labs_experiments", ordered_json::array()}}},
                          {"profile", {{"info_cache", cache}, {"profiles_order", order}}}};
    if (!key.empty()) {
        state["os_crypt"] = {{"encrypted_key", key}};
    }
    return state.dump();
}

void write_profile(const fs::path& data, const TestProfile& profile) {
    // The name's bytes are taken as UTF-8, so a non-ASCII folder does not depend on the code page
    // on Windows.
    const fs::path folder =
        data / fs::path(std::u8string(profile.folder.begin(), profile.folder.end()));
    // This entry is there even with no extensions: a count of 2 gives "component", "extension0"
    // and "extension1", told apart by their location.
    ordered_json settings = {{"component", {{"location", 5}}}};
    for (int i = 0; i < profile.extensions; ++i) {
        settings["extension" + std::to_string(i)] = {{"location", 1}};
    }
    const ordered_json preferences = {
        {"extensions", {{"settings", settings}}},
        {"profile",
         {{"exit_type", profile.crashed ? "Crashed" : "Normal"}, {"name", profile.name}}}};
    write_file(folder / "Preferences", preferences.dump());
    write_file(folder / "History", "history of " + profile.folder);
    if (!profile.bookmarks.empty()) {
        write_file(folder / "Bookmarks", bookmarks_json(profile.bookmarks));
    }
}

void write_browser_data(const fs::path& data, const std::vector<TestProfile>& profiles,
                        const std::string& key, const std::string& version) {
    write_file(data / "Local State", local_state_json(profiles, key));
    write_file(data / "Last Version", version);
    for (const TestProfile& profile : profiles) {
        write_profile(data, profile);
    }
}

}  // namespace larkspan::test
