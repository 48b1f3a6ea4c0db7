#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace larkspan::platform {

namespace {

int descriptor(Stream stream) {
    switch (stream) {
        case Stream::in:
            return STDIN_FILENO;
        case Stream::out:
            return STDOUT_FILENO;
        case Stream::err:
            return STDERR_FILENO;
    }
    return -1;
}

}  // namespace

bool is_terminal(Stream stream) noexcept {
    return isatty(descriptor(stream)) == 1;
}

std::error_code write_text(Stream stream, std::string_view text) noexcept {
    const int fd = descriptor(stream);
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EBADF) {
                return {};  // closed before the program started: no stream
            }
            return {errno, std::generic_category()};
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

std::optional<std::string> read_line(std::stop_token stop) {
    // Unbuffered, a byte at a time: nothing past the line is taken from the stream, and
    // between bytes the wait looks for a stop, which a read of its own would not see (the
    // signal that asks for it restarts the read).
    constexpr int look_every_ms = 100;
    std::string line;
    for (;;) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&in, 1, look_every_ms);
        if (stop.stop_requested()) {
            return std::nullopt;
        }
        if (ready < 0 && errno != EINTR) {
            return std::nullopt;
        }
        if (ready <= 0) {
            continue;
        }
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (line.empty()) {
                return std::nullopt;
            }
            break;
        }
        if (c == '\n') {
            break;
        }
        line += c;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

UnusableStreams ready_standard_streams() noexcept {
    UnusableStreams unusable;
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        bool& flag = stream == STDIN_FILENO    ? unusable.in
                     : stream == STDOUT_FILENO ? unusable.out
                                               : unusable.err;
        const int mode = fcntl(stream, F_GETFL);
        if (mode == -1 && errno == EBADF) {
            flag = true;
            // The lowest free number: this one, as the lower ones are open by now.
            static_cast<void>(open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY));
        } else if (stream != STDIN_FILENO && mode != -1 && (mode & O_ACCMODE) == O_RDONLY) {
            flag = true;  // every write would fail as if it were closed
        }
    }
    // Programs it starts get the default back (run_program).
    std::signal(SIGPIPE, SIG_IGN);
    return unusable;
}

}  // namespace larkspan::platform
