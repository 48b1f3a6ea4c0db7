#include "cli/command_line.h"

#include <optional>
#include <variant>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/help.h"
#include "core/shell.h"
#include "core/texts.h"
#include "platform/interrupt.h"

namespace larkspan::cli {

namespace {

int run(const std::vector<std::string>& arguments, Console& console, const Places& places,
        BrowserEnder& browser, bool watch_interrupts) {
    const auto parsed = parse_arguments(arguments);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        console.err("larkspan: " + usage->message + "\n" + usage_hint(usage->command));
        return exit_code::usage;
    }
    const Invocation& invocation = std::get<Invocation>(parsed);
    StopSwitch stop;
    std::optional<platform::InterruptWatch> watch;
    const bool runs_a_job = invocation.command == Command::backup ||
                            invocation.command == Command::restore ||
                            invocation.command == Command::remove;
    if (watch_interrupts && runs_a_job) {
        watch.emplace([&stop] { stop.request_stop(); });
    }
    CommandContext context{console, places, browser, stop, platform::interrupted_exit_code()};
    return run_command(invocation, context);
}

}  // namespace

bool wants_window(const std::vector<std::string>& arguments) {
    return arguments.empty();
}

int run_command_line(const std::vector<std::string>& arguments) {
    SystemConsole console;
    SystemShell browser;
    try {
        return run(arguments, console, Places::of_this_program(), browser, true);
    } catch (...) {
        console.err("larkspan: could not start: " + text::describe_current_failure() + "\n");
        return exit_code::failed;
    }
}

int run_command_line(const std::vector<std::string>& arguments, Console& console,
                     const Places& places, BrowserEnder& browser) {
    return run(arguments, console, places, browser, false);
}

}  // namespace larkspan::cli
