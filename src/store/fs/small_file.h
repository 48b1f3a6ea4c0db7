#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/fs/file_system.h"

// Small files of the program's own (settings, markers, the log), read whole and replaced
// whole.
namespace larkspan::store {

// Replaces the content of `file` with `bytes`: written to a new file beside it, flushed
// to the disk, then renamed over it, so it never holds a part. Throws Error
// (Fault::not_a_file) where a folder, a pipe or a device stands at `file` (a link followed),
// or at the new file's name; std::filesystem::filesystem_error; the file is then as it was,
// and the new one is gone.
void replace_file_content(FileSystem& fs, const std::filesystem::path& file,
                          std::string_view bytes);

// The same, making the folder first when it is missing.
void write_small_file(FileSystem& fs, const std::filesystem::path& file, std::string_view content);

// The whole content of `file`; nothing when it is missing, no regular file (a folder, a
// pipe, a device: opened without waiting, never read), cannot be read, or holds more than
// `limit` bytes. Never throws.
std::optional<std::string> read_small_file(FileSystem& fs, const std::filesystem::path& file,
                                           std::size_t limit = 64 * 1024) noexcept;

}  // namespace larkspan::store
