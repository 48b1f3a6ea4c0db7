#include "core/browser_files/local_state_edit.h"

#include <algorithm>

namespace larkspan::browser_files {

using nlohmann::ordered_json;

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
    ordered_json& profile = state["profile"];
    if (profile.is_null()) {
        profile = ordered_json::object();
    }
    if (!profile.is_object()) {
        return EntryCopyFault::today_unreadable;
    }
    ordered_json& cache = profile["info_cache"];
    if (cache.is_null()) {
        cache = ordered_json::object();
    }
    if (!cache.is_object()) {
        return EntryCopyFault::today_unreadable;
    }
    cache[folder] = *entry;
    if (const auto order = profile.find("profiles_order");
        order != profile.end() && order->is_array() &&
        std::find(order->begin(), order->end(), folder) == order->end()) {
        order->push_back(folder);
    }
    return json_text(state);
}

}  // namespace larkspan::browser_files
