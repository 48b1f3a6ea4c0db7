#pragma once

#include <filesystem>
#include <string>

namespace larkspan::store {

// A path as UTF-8 bytes, for texts shown to the user and for the location file. Byte
// order of the result is code-point order, which the list's sorting relies on.
inline std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace larkspan::store
