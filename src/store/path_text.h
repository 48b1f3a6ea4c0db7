#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace larkspan::store {

// A path as UTF-8 bytes, for texts shown to the user and for the location file. Byte
// order of the result is code-point order, which the list's sorting relies on.
inline std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A path as UTF-8 for a message box: in full up to a readable length; longer, its start
// and its end with "..." between, cut between characters.
std::string display_path(const std::filesystem::path& path, std::size_t limit = 240);

// The same for any UTF-8 text.
std::string shortened(const std::string& text, std::size_t limit = 240);

}  // namespace larkspan::store
