#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// The key the browser encrypts saved passwords and cookies with is kept in `Local State`
// (`os_crypt.encrypted_key`), itself encrypted for the system account. A backup restores
// them fully only where today's `Local State` holds the same key.
namespace larkspan::browser_files {

// A fingerprint of that key: "xxh3-128:" and the XXH3-128 hash of the key's text, in
// hexadecimal. It tells two keys apart and nothing more: it is no secret and no security
// measure, and the key itself is never kept. Nothing where the file holds no key.
std::optional<std::string> key_fingerprint_of(const nlohmann::json& local_state);

// The same from `Local State`'s text; nothing also when it cannot be read.
std::optional<std::string> key_fingerprint(std::string_view local_state);

}  // namespace larkspan::browser_files
