/*
 * Finds the encrypted key in a parsed state file and returns a prefixed hash of it; the variant
 * that takes text parses it and hands the result to the other.
 */
#include "core/browser_files/password_key.h"

#include "core/browser_files/browser_json.h"
#include "store/tree/content_hash.h"

namespace larkspan::browser_files {

std::optional<std::string> key_fingerprint_of(const nlohmann::json& local_state) {
    if (!local_state.is_object()) {
        return std::nullopt;
    }
    const auto os_crypt = local_state.find("os_crypt");
    if (os_crypt == local_state.end() || !os_crypt->is_object()) {
        return std::nullopt;
    }
    const auto key = os_crypt->find("encrypted_key");
    // An empty string counts as no key, so two files without one do not seem to share a key.
    if (key == os_crypt->end() || !key->is_string() || key->get_ref<const std::string&>().empty()) {
        return std::nullopt;
    }
    // The text is hashed just as it stands, without decoding.
    const std::string& text = key->get_ref<const std::string&>();
    return "xxh3-128:" + store::hash_text(store::hash_of(text));
}

std::optional<std::string> key_fingerprint(std::string_view local_state) {
    const auto file = read_browser_json(local_state);
    if (!file) {
        return std::nullopt;
    }
    return key_fingerprint_of(file.value());
}

}  // namespace larkspan::browser_files
