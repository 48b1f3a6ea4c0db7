#include "cli/command_line.h"

#include <optional>
#include <system_error>
#include <variant>

#include "cli/arguments.h"
#include "cli/command_texts.h"
#include "cli/commands.h"
#include "cli/help.h"
#include "core/shell.h"
#include "core/texts.h"
#include "platform/interrupt.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "store/fs/native_file_system.h"

namespace larkspan::cli {

namespace {

int run(const std::vector<std::string>& arguments, Console& console, const Places& places,
        Browser& browser, const SchedulerMaker& scheduler, store::FileSystem& fs,
        bool watch_interrupts) {
    const auto parsed = parse_arguments(arguments);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        console.err("larkspan: " + usage->message + "\n" + usage_hint(usage->command));
        return exit_code::usage;
    }
    const Invocation& invocation = std::get<Invocation>(parsed);
    // An automatic run, and a check that reads every file of a backup, give way to the
    // user's own work.
    if ((invocation.scheduled || invocation.command == Command::verify) && watch_interrupts) {
        // First, before any thread starts: on Linux the priority is each thread's own, and
        // threads started later take the one they start with.
        try {
            platform::enter_background_priority();
        } catch (const std::system_error&) {
            // Then it runs at normal priority: slower for the user, never wrong.
        }
    }
    StopSwitch stop;
    std::optional<platform::InterruptWatch> watch;
    const bool runs_a_job =
        invocation.command == Command::backup || invocation.command == Command::restore ||
        invocation.command == Command::remove || invocation.command == Command::prune ||
        invocation.command == Command::verify;
    if (watch_interrupts && runs_a_job) {
        watch.emplace([&stop] { stop.request_stop(); });
    }
    CommandContext context{console,  places, browser, fs, stop, platform::interrupted_exit_code(),
                           scheduler};
    const int code = run_command(invocation, context);
    // A script that reads the results must not take what it got for all of them.
    if (const std::error_code error = console.out_error()) {
        console.err(results_not_written(error) + "\n");
        return code == exit_code::done || code == exit_code::skipped ? exit_code::failed : code;
    }
    return code;
}

}  // namespace

bool wants_window(const std::vector<std::string>& arguments) {
    return arguments.empty();
}

int run_command_line(const std::vector<std::string>& arguments) {
    SystemConsole console(platform::ready_standard_streams().out);
    SystemBrowser browser;
    try {
        return run(
            arguments, console, Places::of_this_program(), browser,
            [] { return system_scheduler(platform::environment_path); },
            store::native_file_system(), true);
    } catch (...) {
        console.err("larkspan: could not start: " + text::describe_current_failure() + "\n");
        return exit_code::failed;
    }
}

int run_command_line(const std::vector<std::string>& arguments, Console& console,
                     const Places& places, Browser& browser, const SchedulerMaker& scheduler,
                     store::FileSystem& fs) {
    return run(arguments, console, places, browser, scheduler, fs, false);
}

}  // namespace larkspan::cli
