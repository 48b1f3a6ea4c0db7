#include "cli/command_support.h"

#include <cctype>

#include "cli/help.h"
#include "platform/browser_processes.h"
#include "store/fault/error.h"
#include "store/fault/stopped.h"
#include "store/settings/location_file.h"

namespace larkspan::cli {

namespace fs = std::filesystem;

void SystemBrowser::end_browser() {
    platform::kill_chrome();
}

bool SystemBrowser::running() {
    return platform::browser_running();
}

fs::path backup_root_of(const Invocation& invocation, CommandContext& context) {
    if (invocation.backup_root) {
        return *invocation.backup_root;
    }
    const Places& places = context.places;
    const store::SavedLocation saved =
        store::read_saved_location(context.fs, places.location_file, places.default_backup_root);
    if (saved.problem) {
        context.console.err(text::saved_location_unusable(places.location_file, *saved.problem,
                                                          places.default_backup_root,
                                                          text::choose_with_backup_root) +
                            "\n");
    }
    return saved.root;
}

void recover(CommandContext& context, bool quiet) {
    try {
        const store::Recovery recovery =
            recover_cut_off_restore(context.fs, context.places.chrome_dir);
        switch (recovery.kind) {
            case store::Recovery::Kind::finished:
                if (!quiet) {
                    context.console.err(std::string(text::finished_cut_off_restore) + "\n");
                }
                break;
            case store::Recovery::Kind::tidied:
                if (!quiet) {
                    context.console.err(std::string(text::tidied_cut_off_restore) + "\n");
                }
                break;
            case store::Recovery::Kind::unclear:
                context.console.err(text::cut_off_restore(recovery) + "\n");
                break;
            case store::Recovery::Kind::none:
            case store::Recovery::Kind::undone:
                break;
        }
        if (!recovery.not_in_journal.empty()) {
            context.console.err(text::strangers_left(recovery.not_in_journal) + "\n");
        }
    } catch (...) {
        context.console.err(text::cut_off_restore_failed(text::describe_current_failure()) + "\n");
    }
}

int report_failure(CommandContext& context, const text::JobTexts& texts, bool quiet,
                   ProgressDisplay* display) {
    if (display != nullptr) {
        display->clear();
    }
    try {
        throw;
    } catch (const store::Stopped&) {
        if (!quiet) {
            context.console.err(std::string(texts.stopped_status) + "\n");
        }
        return context.interrupted_exit_code;
    } catch (const store::Error& error) {
        context.console.err(std::string(texts.failure_status) + ": " + text::describe(error) +
                            "\n");
        return error.fault == store::Fault::no_such_backup ? exit_code::usage : exit_code::failed;
    } catch (...) {
        context.console.err(std::string(texts.failure_status) + ": " +
                            text::describe_current_failure() + "\n");
        return exit_code::failed;
    }
}

store::Backup chosen_backup(CommandContext& context, const Invocation& invocation,
                            const fs::path& root) {
    if (invocation.latest) {
        const auto backups = store::list_backups(context.fs, root);
        if (backups.empty()) {
            throw store::Error(store::Fault::no_backups, root);
        }
        return backups.front();
    }
    if (auto backup = store::find_backup(context.fs, root, *invocation.name)) {
        return std::move(*backup);
    }
    throw store::Error(store::Fault::no_such_backup, *invocation.name, root);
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
    switch (invocation.command) {
        case Command::help:
            context.console.out(help_text(invocation.help_for));
            return exit_code::done;
        case Command::version:
            context.console.out(version_text());
            return exit_code::done;
        case Command::backup:
            return backup_command(invocation, context);
        case Command::list:
            return list_command(invocation, context);
        case Command::restore:
            return restore_command(invocation, context);
        case Command::remove:
            return delete_command(invocation, context);
        case Command::prune:
            return prune_command(invocation, context);
        case Command::schedule:
            return schedule_command(invocation, context);
        case Command::verify:
            return verify_command(invocation, context);
        case Command::window:
            break;
    }
    return exit_code::usage;
}

}  // namespace larkspan::cli
