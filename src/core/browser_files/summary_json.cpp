/*
 * Writes a backup's summary as JSON and reads it back. Both directions rely on the same key names,
 * so a key has to change in both. A value the summary lacks is written as null, which the typed
 * lookups on the way back take as absent. Reading fails as a whole only when the text is not a
 * JSON object; otherwise a field of the wrong type is just left empty.
 */
#include "core/browser_files/summary_json.h"

#include "core/browser_files/browser_json.h"

namespace larkspan::browser_files {

namespace {

using nlohmann::json;

// Both arms are made json because the conditional operator needs a common type.
template <class T>
json or_null(const std::optional<T>& value) {
    return value ? json(*value) : json(nullptr);
}

// Null fails the type test and so reads as nothing, while an empty string is kept as a value.
std::optional<std::string> string_at(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::optional<std::size_t> count_at(const json& object, const char* key) {
    const auto found = object.find(key);
    // The parser stores whole numbers without a minus sign as unsigned, so 12 is accepted, but -1
    // and 12.0 are not.
    if (found == object.end() || !found->is_number_unsigned()) {
        return std::nullopt;
    }
    return found->get<std::size_t>();
}

std::optional<bool> flag_at(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_boolean()) {
        return std::nullopt;
    }
    return found->get<bool>();
}

}  // namespace

json summary_json(const BackupSummary& summary) {
    json profiles = json::array();
    for (const ProfileSummary& profile : summary.profiles) {
        profiles.push_back({{"folder", profile.folder},
                            {"name", or_null(profile.name)},
                            {"account", or_null(profile.account)},
                            {"bookmarks", or_null(profile.bookmarks)},
                            {"extensions", or_null(profile.extensions)},
                            {"clean_exit", or_null(profile.clean_exit)}});
    }
    return {{"profiles", std::move(profiles)},
            {"clean_exit", or_null(summary.clean_exit)},
            {"browser_version", or_null(summary.browser_version)},
            {"key_fingerprint", or_null(summary.key_fingerprint)}};
}

std::optional<BackupSummary> read_summary(std::string_view text) {
    const auto file = read_browser_json(text);
    if (!file || !file.value().is_object()) {
        return std::nullopt;
    }
    const json& top = file.value();
    BackupSummary summary;
    // A missing list, or one that is not an array, gives a summary without profiles, not a
    // failure.
    if (const auto profiles = top.find("profiles"); profiles != top.end() && profiles->is_array()) {
        for (const json& entry : *profiles) {
            if (!entry.is_object()) {
                continue;
            }
            auto folder = string_at(entry, "folder");
            // The folder is the one field an entry must have; without it the entry is skipped and
            // the rest are still read.
            if (!folder) {
                continue;
            }
            // The values are matched to the members by position. Name and account share a type, as
            // do the two counts, so a swapped pair would still compile.
            summary.profiles.push_back({std::move(*folder), string_at(entry, "name"),
                                        string_at(entry, "account"), count_at(entry, "bookmarks"),
                                        count_at(entry, "extensions"),
                                        flag_at(entry, "clean_exit")});
        }
    }
    summary.clean_exit = flag_at(top, "clean_exit");
    summary.browser_version = string_at(top, "browser_version");
    summary.key_fingerprint = string_at(top, "key_fingerprint");
    return summary;
}

}  // namespace larkspan::browser_files
