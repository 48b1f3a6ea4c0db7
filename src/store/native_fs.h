#pragma once

#include <filesystem>

// The system's rules for names, for what compares paths rather than calling the disk.
// Internal to the store.
namespace larkspan::store::native {

// Whether two path components name the same entry on this system (case-insensitively on
// Windows); defined with the system's rules (native/system_rules.h).
bool same_component(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace larkspan::store::native
