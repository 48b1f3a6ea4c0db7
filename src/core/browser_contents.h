#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/browser_files/backup_summary.h"
#include "store/fs/file_system.h"

// The browser's own files in its data folder, or in a backup of one, read off the disk for
// the pure readers of core/browser_files. Internal to the backup service.
namespace larkspan::browser_contents {

// The most of one of the browser's files that is read: the browser writes none this large.
inline constexpr std::uint64_t file_limit = std::uint64_t{64} << 20;

// The whole text of one of the browser's files; nothing where it is missing, cannot be read
// or is larger than file_limit.
std::optional<std::string> text_of(store::FileSystem& fs, const std::filesystem::path& file);

// Whether `name` is a plain folder name, as a profile's must be: not empty, not "." or "..",
// without a separator or a control character (browser_files::profile_folders).
bool plain_profile_name(const std::string& name);

// The profile folders at `folder`, as the browser lists them: those its `Local State`
// (`local_state`) lists that stand there as folders; where it lists none (it is missing or
// broken), the folders at its top that hold a `Preferences` file, "Default" first, then by
// name. A link to a folder counts only with `follow_links`: a backup holds no more of a
// linked profile than the link.
std::vector<std::string> profiles_in(store::FileSystem& fs, const std::filesystem::path& folder,
                                     const std::optional<std::string>& local_state,
                                     bool follow_links);

// The files of the backup `folder` a summary reads: `Local State`, `Last Version`, and each
// profile's preferences and bookmarks.
browser_files::BrowserFiles browser_files_in(store::FileSystem& fs,
                                             const std::filesystem::path& folder);

}  // namespace larkspan::browser_contents
