#pragma once

#include <filesystem>
#include <string_view>

// What the location file and the overlap test still call by these names, on the native
// file system, until they take a FileSystem themselves. Internal to the store.
namespace larkspan::store::native {

// store/small_file.h's replace_file_content on the native file system.
void replace_file_content(const std::filesystem::path& file, std::string_view bytes);

// Whether two path components name the same entry on this system (case-insensitively on
// Windows); defined with the system's rules (native/system_rules.h).
bool same_component(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace larkspan::store::native
