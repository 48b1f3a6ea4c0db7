#include "cli/console.h"

#include "platform/terminal.h"

namespace larkspan::cli {

void SystemConsole::out(std::string_view text) {
    platform::write_text(platform::Stream::out, text);
}

void SystemConsole::err(std::string_view text) {
    platform::write_text(platform::Stream::err, text);
}

bool SystemConsole::err_is_terminal() const {
    return platform::is_terminal(platform::Stream::err);
}

bool SystemConsole::in_is_terminal() const {
    return platform::is_terminal(platform::Stream::in);
}

std::optional<std::string> SystemConsole::read_line() {
    return platform::read_line();
}

}  // namespace larkspan::cli
