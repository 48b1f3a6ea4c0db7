#include "cli/command_support.h"

#include <cctype>

#include "cli/help.h"
#include "store/fault/error.h"
#include "store/fault/stopped.h"

namespace larkspan::cli {

namespace fs = std::filesystem;

Job job_of(CommandContext& context, ProgressSink& progress) {
    return Job{progress, context.stop, context.browser, context.reopen_browser};
}

namespace {

// The backup service of this run: backups under --backup-root, else the saved root, else
// the default (and why, on the error stream, when the saved one cannot be read).
BackupService service_of(const Invocation& invocation, CommandContext& context) {
    BackupService service(context.places, context.fs, invocation.backup_root);
    if (const auto problem = service.saved_location_problem()) {
        const Places& places = context.places;
        context.console.err(text::saved_location_unusable(places.location_file, *problem,
                                                          places.default_backup_root,
                                                          text::choose_with_backup_root) +
                            "\n");
    }
    return service;
}

// Says on the error stream how a restore that was cut off was brought to its end.
void recover(CommandContext& context, const BackupService& service, bool quiet) {
    std::vector<text::Notice> notices;
    try {
        notices = text::recovery_notices(service.recover(), service.browser());
    } catch (...) {
        notices = {text::recovery_failed_notice(text::describe_current_failure(&service.browser()),
                                                service.cut_off_restore_left(), service.browser())};
    }
    for (const auto& notice : notices) {
        if (notice.kind != text::Notice::Kind::status || !quiet) {
            context.console.err(notice.text + "\n");
        }
    }
}

}  // namespace

int exit_code_of_failure(const CommandContext& context) {
    try {
        throw;
    } catch (const store::Stopped&) {
        return context.interrupted_exit_code;
    } catch (const store::Error& error) {
        return error.is<store::fault::NoSuchBackup>() || error.is<store::fault::NoSuchProfile>()
                   ? exit_code::usage
                   : exit_code::failed;
    } catch (...) {
        return exit_code::failed;
    }
}

int report_failure(CommandContext& context, const text::JobTexts& texts, bool quiet,
                   ProgressDisplay* display) {
    if (display != nullptr) {
        display->clear();
    }
    const int code = exit_code_of_failure(context);
    try {
        throw;
    } catch (const store::Stopped&) {
        if (!quiet) {
            context.console.err(std::string(texts.stopped_status) + "\n");
        }
    } catch (...) {
        context.console.err(std::string(texts.failure_status) + ": " +
                            text::describe_current_failure(context.places.browser) + "\n");
    }
    return code;
}

store::Backup chosen_backup(const BackupService& service, const Invocation& invocation) {
    return invocation.latest ? service.latest() : service.named(*invocation.name);
}

bool confirmed(CommandContext& context, const Invocation& invocation, const std::string& question,
               const std::string& refused) {
    if (invocation.yes) {
        return true;
    }
    if (!can_ask(context)) {
        context.console.err(
            refused + ": no one can answer here. Add --yes to go ahead without a question.\n");
        return false;
    }
    return asked(context, question, refused);
}

int refused_exit_code(const CommandContext& context) {
    return context.stop.stop_requested() ? context.interrupted_exit_code : exit_code::usage;
}

bool can_ask(const CommandContext& context) {
    // The question goes to the error stream: one sent to a file would be a wait for an
    // answer to nothing the person sees.
    return context.console.in_is_terminal() && context.console.err_is_terminal();
}

bool asked(CommandContext& context, const std::string& question, const std::string& refused) {
    if (!can_ask(context)) {
        return false;
    }
    context.console.err(question + " [y/N] ");
    const auto answer = context.console.read_line(context.stop.token());
    if (context.stop.stop_requested()) {  // Ctrl-C at the question
        context.console.err("\n" + refused + ".\n");
        return false;
    }
    std::string word = answer.value_or("");
    for (auto& c : word) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (word == "y" || word == "yes") {
        return true;
    }
    if (!answer) {
        context.console.err("\n");
    }
    context.console.err(refused + ".\n");
    return false;
}

int run_command(const Invocation& invocation, CommandContext& context) {
    if (invocation.command == Command::help) {
        context.console.out(help_text(invocation.help_for));
        return exit_code::done;
    }
    if (invocation.command == Command::version) {
        context.console.out(version_text());
        return exit_code::done;
    }
    const BackupService service = service_of(invocation, context);
    // Before anything else reads or replaces the data folder: a data folder left set aside
    // by a crash is put in place whatever the command, or said why not.
    recover(context, service, invocation.quiet);
    switch (invocation.command) {
        case Command::backup:
            return backup_command(invocation, context, service);
        case Command::list:
            return list_command(invocation, context, service);
        case Command::restore:
            return restore_command(invocation, context, service);
        case Command::remove:
            return delete_command(invocation, context, service);
        case Command::prune:
            return prune_command(invocation, context, service);
        case Command::schedule:
            return schedule_command(invocation, context, service);
        case Command::verify:
            return verify_command(invocation, context, service);
        case Command::show:
            return show_command(invocation, context, service);
        case Command::bookmarks:
            return bookmarks_command(invocation, context, service);
        case Command::help:
        case Command::version:
        case Command::browsers:  // of every browser: run before one is chosen
        case Command::window:
            break;
    }
    return exit_code::usage;
}

}  // namespace larkspan::cli
