#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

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

// The same for a file that may not be there yet: without `replace`, an existing file is
// left as it is and the call throws std::filesystem::filesystem_error with
// std::errc::file_exists (found by the rename itself, so no other program slips in between).
void put_file_content(FileSystem& fs, const std::filesystem::path& file, std::string_view bytes,
                      bool replace);

// Writes `parts`, one after the other, to a new file `name` in `folder` that no one may write
// to (store/read_only.h) and starts it to the disk: it and its name are there once the file
// system is next flushed. For the program's own files in a backup still being made. Throws
// std::filesystem::filesystem_error, saying `what` it could not write; then no part of the
// file stays.
void write_read_only_file(FileSystem& fs, const std::filesystem::path& folder,
                          const std::filesystem::path& name,
                          std::span<const std::string_view> parts, const char* what);

// The same, making the folder first when it is missing.
void write_small_file(FileSystem& fs, const std::filesystem::path& file, std::string_view content);

// The whole content of `file`; nothing when it is missing, no regular file (a folder, a
// pipe, a device: opened without waiting, never read), cannot be read, or holds more than
// `limit` bytes. Never throws.
std::optional<std::string> read_small_file(FileSystem& fs, const std::filesystem::path& file,
                                           std::size_t limit = 64 * 1024) noexcept;

// A file read whole, or why it was not.
struct WholeFile {
    enum class Kind {
        read,
        missing,     // nothing there (or a folder on the way is gone)
        unreadable,  // there, but it cannot be read: `error`
        too_large,   // larger than the limit asked for
    };
    Kind kind = Kind::missing;
    std::string content;  // when read
    std::error_code error;
};

// The whole content of the file at `file`, a link followed, of at most `limit` bytes; its
// room is taken once, for the size the file has. Never throws but for want of memory.
WholeFile read_whole_file(FileSystem& fs, const std::filesystem::path& file, std::uint64_t limit);

}  // namespace larkspan::store
