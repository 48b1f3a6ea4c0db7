#include "core/browser_files/backup_summary.h"

#include <algorithm>

#include "core/browser_files/bookmark_tree.h"
#include "core/browser_files/browser_json.h"
#include "core/browser_files/password_key.h"
#include "core/browser_files/profile_preferences.h"

namespace larkspan::browser_files {

namespace {

using nlohmann::json;

bool plain_folder_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 ||
               c == 0x7f;
    });
}

// `profile.info_cache` of a read `Local State`, or nothing.
const json* info_cache(const json& local_state) {
    if (!local_state.is_object()) {
        return nullptr;
    }
    const auto profile = local_state.find("profile");
    if (profile == local_state.end() || !profile->is_object()) {
        return nullptr;
    }
    const auto cache = profile->find("info_cache");
    return cache != profile->end() && cache->is_object() ? &*cache : nullptr;
}

std::optional<std::string> nonempty_string(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string() ||
        found->get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

// The version `Last Version` holds: digits and dots, as the browser writes it.
std::optional<std::string> version_in(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    const auto first = text->find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::nullopt;
    }
    const std::string version = text->substr(first, text->find_last_not_of(" \t\r\n") - first + 1);
    const bool plain = version.size() <= 64 &&
                       std::all_of(version.begin(), version.end(),
                                   [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    return plain ? std::optional<std::string>(version) : std::nullopt;
}

ProfileSummary profile_summary(const std::string& folder, ProfileFacts facts, const json* cache) {
    ProfileSummary summary;
    summary.folder = folder;
    if (cache != nullptr) {
        const auto entry = cache->find(folder);
        if (entry != cache->end() && entry->is_object()) {
            summary.name = nonempty_string(*entry, "name");
            summary.account = nonempty_string(*entry, "user_name");
        }
    }
    if (!summary.name) {
        summary.name = std::move(facts.preferences.name);
    }
    summary.extensions = facts.preferences.extensions;
    summary.clean_exit = facts.preferences.clean_exit;
    summary.bookmarks = facts.bookmarks;
    return summary;
}

}  // namespace

std::vector<std::string> profile_folders(std::string_view local_state) {
    const auto file = read_browser_json(local_state);
    const json* cache = file ? info_cache(file.value()) : nullptr;
    if (cache == nullptr) {
        return {};
    }
    std::vector<std::string> folders;
    const auto add = [&](const std::string& folder) {
        if (plain_folder_name(folder) && cache->contains(folder) &&
            std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
    };
    const json& profile = file.value()["profile"];
    if (const auto order = profile.find("profiles_order");
        order != profile.end() && order->is_array()) {
        for (const json& folder : *order) {
            if (folder.is_string()) {
                add(folder.get<std::string>());
            }
        }
    }
    for (const auto& [folder, entry] : cache->items()) {
        add(folder);
    }
    return folders;
}

std::optional<std::size_t> bookmark_count(const std::optional<std::string>& bookmarks) {
    if (!bookmarks) {
        return 0;
    }
    if (const auto tree = read_bookmarks(*bookmarks)) {
        return link_count(tree.value());
    }
    return std::nullopt;
}

BackupSummary summarize(const BrowserFiles& files) {
    std::vector<std::pair<std::string, ProfileFacts>> profiles;
    for (const ProfileFiles& profile : files.profiles) {
        profiles.emplace_back(
            profile.folder,
            ProfileFacts{bookmark_count(profile.bookmarks),
                         preference_facts(profile.preferences, profile.secure_preferences)});
    }
    return summarize(files.local_state, files.last_version, profiles);
}

BackupSummary summarize(const std::optional<std::string>& local_state_text,
                        const std::optional<std::string>& last_version,
                        const std::vector<std::pair<std::string, ProfileFacts>>& profiles) {
    BackupSummary summary;
    std::optional<json> local_state;
    if (local_state_text) {
        if (auto file = read_browser_json(*local_state_text)) {
            local_state = std::move(file).value();
        }
    }
    const json* cache = local_state ? info_cache(*local_state) : nullptr;
    for (const auto& [folder, facts] : profiles) {
        summary.profiles.push_back(profile_summary(folder, facts, cache));
    }
    for (const ProfileSummary& profile : summary.profiles) {
        if (profile.clean_exit == false) {
            summary.clean_exit = false;
            break;
        }
        if (profile.clean_exit == true) {
            summary.clean_exit = true;
        }
    }
    summary.browser_version = version_in(last_version);
    if (local_state) {
        summary.key_fingerprint = key_fingerprint_of(*local_state);
    }
    return summary;
}

std::optional<bool> key_matches(const BackupSummary& backup, std::string_view local_state_today) {
    if (!backup.key_fingerprint) {
        return std::nullopt;
    }
    const auto today = key_fingerprint(local_state_today);
    if (!today) {
        return std::nullopt;
    }
    return *today == *backup.key_fingerprint;
}

}  // namespace larkspan::browser_files
