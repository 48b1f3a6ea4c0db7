#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "platform/terminal.h"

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

std::optional<std::string> read_line() {
    std::string line;
    if (!std::getline(std::cin, line)) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

}  // namespace larkspan::platform
