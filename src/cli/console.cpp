#include "cli/console.h"

#include "platform/terminal.h"

namespace larkspan::cli {

void SystemConsole::out(std::string_view text) {
    if (out_unusable_) {
        // Where the results were to go, nobody reads: a script must not take that for none.
        if (!text.empty() && !out_error_) {
            out_error_ = std::make_error_code(std::errc::bad_file_descriptor);
        }
        return;
    }
    if (const std::error_code error = platform::write_text(platform::Stream::out, text);
        error && !out_error_) {
        out_error_ = error;
    }
}

void SystemConsole::err(std::string_view text) {
    // Where errors cannot be written, nothing is left to tell of it.
    static_cast<void>(platform::write_text(platform::Stream::err, text));
}

bool SystemConsole::err_is_terminal() const {
    return platform::is_terminal(platform::Stream::err);
}

bool SystemConsole::in_is_terminal() const {
    return platform::is_terminal(platform::Stream::in);
}

std::optional<std::string> SystemConsole::read_line(std::stop_token stop) {
    return platform::read_line(std::move(stop));
}

}  // namespace larkspan::cli
