#pragma once

#include <optional>
#include <string>
#include <string_view>

// The standard streams of a program run from a terminal, a script or a scheduler. Texts
// are UTF-8 both ways; on a Windows console they are written and read as UTF-16, whatever
// the console's code page.
namespace larkspan::platform {

enum class Stream { in, out, err };

// Whether `stream` is a terminal a person looks at (not a file, a pipe, or nothing).
bool is_terminal(Stream stream) noexcept;

// Writes `text` to standard output or standard error, whole; false when it cannot (a
// closed pipe, no stream at all, as for a program started without a console).
bool write_text(Stream stream, std::string_view text) noexcept;

// One line from standard input, without its line break; nothing at its end or when it
// cannot be read.
std::optional<std::string> read_line();

}  // namespace larkspan::platform
