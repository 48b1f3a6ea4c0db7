#pragma once

// Windows only: names for paths of any length.
#include <filesystem>
#include <string>

namespace larkspan::platform {

// `path` made absolute, in its long form (\\?\C:\... or \\?\UNC\server\...), which the
// system's calls accept past the 260 characters of the old limit. Throws
// std::filesystem::filesystem_error when `path` cannot be made absolute.
std::wstring long_name(const std::filesystem::path& path);

// The name the shell can open `folder` by: as it is when short enough for the shell,
// otherwise its short (8.3) name where that is; as it is when neither helps.
std::filesystem::path shell_name(const std::filesystem::path& folder);

}  // namespace larkspan::platform
