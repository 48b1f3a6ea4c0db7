/*
 * Copies one profile's entry from a backup's state file into today's, and tells whether a state
 * file still keeps a given profile. The edit parses both texts with their key order kept, finds
 * the entry in the backup before it changes anything, then alters its own parsed copy of today's
 * file and returns that as text. A fault therefore never comes with a half-made edit. Both
 * operations recognise a deleted profile by the end of its stored path.
 */
#include "core/browser_files/local_state_edit.h"

#include <algorithm>

namespace larkspan::browser_files {

using nlohmann::ordered_json;

namespace {

// Whether `path`, a folder's path as the browser keeps it, ends in the folder `name`.
bool names_folder(const std::string& path, const std::string& name) {
    // The size check comes first because the subtraction would wrap around for a path shorter than
    // the name. A nonzero `compare` means the endings differ.
    if (path.size() < name.size() || path.compare(path.size() - name.size(), name.size(), name)) {
        return false;
    }
    if (path.size() == name.size()) {
        return true;
    }
    // A separator must stand before the name, so "Profile 1" matches "/data/Profile 1" but not
    // "/data/Old Profile 1". Either kind of slash will do, whatever the platform.
    const char before = path[path.size() - name.size() - 1];
    return before == '/' || before == '\\';
}

// The list of `profiles.profiles_deleted`, where there is one.
template <class Json>
Json* deleted_profiles(Json& state) {
    // On a value that is not const, operator[] adds a null for a missing key, so `contains` is
    // asked first and the lookup leaves the state unchanged.
    if (!state.is_object() || !state.contains("profiles") || !state["profiles"].is_object()) {
        return nullptr;
    }
    auto& profiles = state["profiles"];
    if (!profiles.contains("profiles_deleted") || !profiles["profiles_deleted"].is_array()) {
        return nullptr;
    }
    return &profiles["profiles_deleted"];
}

template <class Json>
bool marked_deleted(const Json& list, const std::string& folder) {
    return std::any_of(list.begin(), list.end(), [&](const Json& path) {
        return path.is_string() && names_folder(path.template get<std::string>(), folder);
    });
}

}  // namespace

ReadOutcome<std::string, EntryCopyFault> with_profile_entry(std::string_view today,
                                                            std::string_view backup,
                                                            const std::string& folder) {
    auto today_file = read_browser_json_in_order(today);
    if (!today_file || !today_file.value().is_object()) {
        return EntryCopyFault::today_unreadable;
    }
    const auto backup_file = read_browser_json_in_order(backup);
    if (!backup_file) {
        return EntryCopyFault::backup_unreadable;
    }
    const ordered_json& old = backup_file.value();
    // Points into `backup_file`, which has to stay alive until the entry is copied below.
    const ordered_json* entry = nullptr;
    if (old.is_object() && old.contains("profile") && old["profile"].is_object() &&
        old["profile"].contains("info_cache") && old["profile"]["info_cache"].is_object() &&
        old["profile"]["info_cache"].contains(folder)) {
        entry = &old["profile"]["info_cache"][folder];
    }
    if (entry == nullptr || !entry->is_object()) {
        return EntryCopyFault::backup_has_no_entry;
    }

    ordered_json state = std::move(today_file).value();
    // operator[] adds a missing "profile" as null, which then becomes an object. A null already in
    // the file is treated the same way, but any other type is a fault.
    ordered_json& profile = state["profile"];
    if (profile.is_null()) {
        profile = ordered_json::object();
    }
    if (!profile.is_object()) {
        return EntryCopyFault::today_unreadable;
    }
    // An ordered_json object keeps its members in a vector, so adding another key to `profile`
    // after this could leave `cache` dangling.
    ordered_json& cache = profile["info_cache"];
    if (cache.is_null()) {
        cache = ordered_json::object();
    }
    if (!cache.is_object()) {
        return EntryCopyFault::today_unreadable;
    }
    // The old entry is replaced whole, not merged. An existing key keeps its place, and a new one
    // goes to the end.
    cache[folder] = *entry;
    if (const auto order = profile.find("profiles_order");
        order != profile.end() && order->is_array() &&
        std::find(order->begin(), order->end(), folder) == order->end()) {
        order->push_back(folder);
    }
    // The list is rebuilt without the paths that name this folder; the others, and values that are
    // not strings, stay in their order.
    if (ordered_json* deleted = deleted_profiles(state)) {
        ordered_json kept = ordered_json::array();
        for (const ordered_json& path : *deleted) {
            if (!(path.is_string() && names_folder(path.get<std::string>(), folder))) {
                kept.push_back(path);
            }
        }
        *deleted = std::move(kept);
    }
    return json_text(state);
}

bool keeps_profile(std::string_view local_state, const std::string& folder) {
    auto file = read_browser_json(local_state);
    if (!file) {
        return false;
    }
    nlohmann::json state = std::move(file).value();
    if (!state.is_object() || !state.contains("profile") || !state["profile"].is_object()) {
        return false;
    }
    const auto& profile = state["profile"];
    if (!profile.contains("info_cache") || !profile["info_cache"].is_object() ||
        !profile["info_cache"].contains(folder)) {
        return false;
    }
    const nlohmann::json* deleted = deleted_profiles(state);
    return deleted == nullptr || !marked_deleted(*deleted, folder);
}

}  // namespace larkspan::browser_files
