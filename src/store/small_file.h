#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Small files of the program's own (settings, markers), read whole and replaced whole.
namespace larkspan::store {

// Replaces the content of `file` with `content` in one step: written to a new file beside
// it, flushed to the disk, renamed over it; the folder is made first when missing. Throws
// std::filesystem::filesystem_error, leaving the file as it was.
void write_small_file(const std::filesystem::path& file, std::string_view content);

// The whole content of `file`; nothing when it is missing, cannot be read, or holds more
// than `limit` bytes. Never throws.
std::optional<std::string> read_small_file(const std::filesystem::path& file,
                                           std::size_t limit = 64 * 1024) noexcept;

}  // namespace larkspan::store
