#include "cli/command_line.h"

#include <chrono>
#include <optional>
#include <system_error>
#include <variant>

#include "cli/arguments.h"
#include "cli/command_texts.h"
#include "cli/commands.h"
#include "cli/help.h"
#include "core/settings.h"
#include "core/shell.h"
#include "core/texts.h"
#include "platform/interrupt.h"
#include "platform/notification.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "store/fs/native_file_system.h"

namespace larkspan::cli {

namespace {

// The browser the command works on, and where its data folder is; or what to say when the
// command line does not tell.
std::variant<FoundBrowser, std::string> chosen_browser(const Invocation& invocation,
                                                       const Machine& machine,
                                                       store::FileSystem& fs) {
    // A schedule made before browsers were told apart says none: it is Google Chrome's.
    const std::optional<std::string> asked =
        invocation.browser     ? invocation.browser
        : invocation.scheduled ? std::optional<std::string>(std::string(google_chrome().id))
                               : std::nullopt;
    auto chosen = choose_browser(machine, asked, load_settings(fs, machine.settings_file).browser);
    if (const auto* none = std::get_if<NoBrowserChosen>(&chosen)) {
        return no_browser_chosen(*none);
    }
    FoundBrowser found = std::get<FoundBrowser>(std::move(chosen));
    if (invocation.data_folder) {
        found = {found.browser, InstallKind::native, {}, *invocation.data_folder, true};
    }
    return found;
}

int run(const std::vector<std::string>& arguments, Console& console, const Machine& machine,
        const BrowserMaker& make_browser, const SchedulerMaker& make_scheduler,
        store::FileSystem& fs, bool watch_interrupts, const NotifierMaker& make_notifier = {}) {
    const auto parsed = parse_arguments(arguments);
    if (const auto* usage = std::get_if<UsageError>(&parsed)) {
        console.err("larkspan: " + usage->message + "\n" + usage_hint(usage->command));
        return exit_code::usage;
    }
    const Invocation& invocation = std::get<Invocation>(parsed);
    switch (invocation.command) {
        case Command::help:
            console.out(help_text(invocation.help_for));
            return exit_code::done;
        case Command::version:
            console.out(version_text());
            return exit_code::done;
        case Command::browsers: {
            MachineContext context{console, machine, make_browser, fs};
            return browsers_command(invocation, context);
        }
        default:
            break;
    }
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
    const auto chosen = chosen_browser(invocation, machine, fs);
    if (const auto* why = std::get_if<std::string>(&chosen)) {
        console.err("larkspan: " + *why + "\n" + usage_hint(invocation.command));
        return exit_code::usage;
    }
    const FoundBrowser& found = std::get<FoundBrowser>(chosen);
    const Places places = machine.places(*found.browser, found.data_folder);
    const std::unique_ptr<Browser> browser = make_browser(found);
    StopSwitch stop;
    std::optional<platform::InterruptWatch> watch;
    const bool runs_a_job =
        invocation.command == Command::backup || invocation.command == Command::restore ||
        invocation.command == Command::remove || invocation.command == Command::prune ||
        invocation.command == Command::verify;
    if (watch_interrupts && runs_a_job) {
        watch.emplace([&stop] { stop.request_stop(); });
    }
    CommandContext context{console,
                           places,
                           *browser,
                           fs,
                           stop,
                           platform::interrupted_exit_code(),
                           [&make_scheduler, &found] { return make_scheduler(*found.browser); },
                           !invocation.no_reopen,
                           make_notifier};
    return run_command(invocation, context);
}

// How long a scheduled run waits for the answer to a notification: well inside the hour
// before the next start.
constexpr std::chrono::minutes answer_wait{30};

int finished(Console& console, int code) {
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
    try {
        const Machine machine = Machine::of_this_program();
        return finished(
            console,
            run(
                arguments, console, machine,
                [](const FoundBrowser& found) { return std::make_unique<SystemBrowser>(found); },
                [](const BrowserKind& browser) {
                    return system_scheduler(platform::environment_path, browser);
                },
                store::native_file_system(), true,
                [] { return platform::desktop_notifier(text::program_name, answer_wait); }));
    } catch (...) {
        console.err("larkspan: could not start: " + text::describe_current_failure() + "\n");
        return exit_code::failed;
    }
}

int run_command_line(const std::vector<std::string>& arguments, Console& console,
                     const Machine& machine, const BrowserMaker& browser,
                     const SchedulerMaker& scheduler, store::FileSystem& fs) {
    return finished(console, run(arguments, console, machine, browser, scheduler, fs, false));
}

}  // namespace larkspan::cli
