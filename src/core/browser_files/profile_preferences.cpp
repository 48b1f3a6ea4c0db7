/*
 * Gathers a few facts about a profile from up to two preference texts. Each text is parsed on its
 * own, and one that is missing or broken contributes nothing. The ids of extensions from both go
 * into one set, whose size is the count, while the exit state and the name come from the first
 * text alone.
 */
#include "core/browser_files/profile_preferences.h"

#include <set>

#include "core/browser_files/browser_json.h"

namespace larkspan::browser_files {

namespace {

using nlohmann::json;

// Where an extension comes from (extensions/common/mojom/manifest.mojom).
constexpr long long component_location = 5;
constexpr long long external_component_location = 10;

// The object at `key` in `object`, or nothing.
const json* object_at(const json& object, const char* key) {
    // The pointer returned leads into `object`, so it is valid only as long as that value lives
    // unchanged.
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found != object.end() && found->is_object() ? &*found : nullptr;
}

// The string at `key` in `object`, or nothing.
const std::string* string_at(const json* object, const char* key) {
    // Taking null lets a caller pass on the result of object_at without checking it.
    if (object == nullptr) {
        return nullptr;
    }
    const auto found = object->find(key);
    return found != object->end() && found->is_string() ? &found->get_ref<const std::string&>()
                                                        : nullptr;
}

// An entry counts unless something speaks against it: {"location": 5} is left out, while an empty
// object, with neither key, is counted.
bool installed_by_user(const json& entry) {
    if (!entry.is_object()) {
        return false;
    }
    const auto location = entry.find("location");
    if (location != entry.end() && location->is_number_integer()) {
        const auto where = location->get<long long>();
        if (where == component_location || where == external_component_location) {
            return false;
        }
    }
    const auto by_default = entry.find("was_installed_by_default");
    // Only the boolean true rules an entry out; a 1 or the string "true" does not.
    return by_default == entry.end() || *by_default != true;
}

// Adds to `ids` without clearing it, so it can run over both files. An id refused in one file
// still counts if its entry in the other passes.
void add_extensions(const json& file, std::set<std::string>& ids) {
    const json* settings = nullptr;
    if (const json* extensions = object_at(file, "extensions")) {
        settings = object_at(*extensions, "settings");
    }
    if (settings == nullptr) {
        return;
    }
    for (const auto& [id, entry] : settings->items()) {
        if (installed_by_user(entry)) {
            ids.insert(id);
        }
    }
}

std::optional<json> object_file(std::optional<std::string_view> text) {
    if (!text) {
        return std::nullopt;
    }
    auto file = read_browser_json(*text);
    if (!file || !file.value().is_object()) {
        return std::nullopt;
    }
    return std::move(file).value();
}

}  // namespace

PreferenceFacts preference_facts(std::optional<std::string_view> preferences,
                                 std::optional<std::string_view> secure_preferences) {
    const std::optional<json> main = object_file(preferences);
    const std::optional<json> secure = object_file(secure_preferences);
    PreferenceFacts facts;
    // Zero and nothing differ here: a readable file without extensions gives 0, and the field
    // stays empty only when neither file could be used.
    if (main || secure) {
        std::set<std::string> ids;
        // The list holds pointers because a list of the optionals themselves would copy both
        // parsed files.
        for (const auto* file : {&main, &secure}) {
            if (*file) {
                add_extensions(**file, ids);
            }
        }
        facts.extensions = ids.size();
    }
    if (main) {
        const json* profile = object_at(*main, "profile");
        if (const std::string* exit_type = string_at(profile, "exit_type")) {
            if (*exit_type == "Crashed") {
                facts.clean_exit = false;
            } else if (*exit_type == "Normal" || *exit_type == "SessionEnded") {
                facts.clean_exit = true;
            }
        }
        // An empty name is treated as no name.
        if (const std::string* name = string_at(profile, "name"); name && !name->empty()) {
            facts.name = *name;
        }
    }
    return facts;
}

}  // namespace larkspan::browser_files
