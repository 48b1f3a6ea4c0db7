#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>

// The standard streams of a program run from a terminal, a script or a scheduler. Texts
// are UTF-8 both ways; on a Windows console they are written and read as UTF-16, whatever
// the console's code page.
namespace larkspan::platform {

enum class Stream { in, out, err };

// Whether `stream` is a terminal a person looks at (not a file, a pipe, or nothing).
bool is_terminal(Stream stream) noexcept;

// Writes `text` to standard output or standard error, whole. The system's error when the
// stream refuses it (a full disk, a pipe closed at its other end); none when there is no
// stream at all (a program started without a console, a stream closed before it started),
// where nobody waits for the text.
std::error_code write_text(Stream stream, std::string_view text) noexcept;

// One line from standard input, without its line break; nothing at its end, when it
// cannot be read, or once a stop is asked for on `stop` (Ctrl-C at a question: on Windows
// the console's own read ends then).
std::optional<std::string> read_line(std::stop_token stop = {});

// The standard streams that could not carry the program's words from its start: closed
// before it started, or (an output) open for reading only.
struct UnusableStreams {
    bool in = false;
    bool out = false;
    bool err = false;
};

// Readies the standard streams of a program run from a command line, before it opens
// anything, and says which were unusable:
//  - a stream that was closed before the start is opened on the null device, so that no
//    file the program opens later (a lock, the stop signal's pipe) takes its number and
//    with it the program's messages;
//  - a reader that goes away early (a pipe into `head`) makes later writes fail, which
//    the program reports, instead of ending it at once, in the middle of a job.
// On Windows none is unusable: a program started without a console has no streams, and
// nobody waits for what it would write there.
UnusableStreams ready_standard_streams() noexcept;

}  // namespace larkspan::platform
