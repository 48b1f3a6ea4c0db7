#include "cli/commands.h"

#include <cctype>

#include "cli/help.h"
#include "cli/json.h"
#include "cli/progress_display.h"
#include "core/texts.h"
#include "store/catalogue.h"
#include "store/error.h"
#include "store/folder_size.h"
#include "store/location_file.h"
#include "store/path_text.h"
#include "store/stopped.h"

namespace larkspan::cli {

namespace fs = std::filesystem;

namespace {

fs::path backup_root_of(const Invocation& invocation, const Places& places) {
    return invocation.backup_root.value_or(
        store::read_backup_location(places.location_file, places.default_backup_root));
}

// Says on the error stream how a restore that was cut off was brought to its end, before
// anything else reads or replaces the data folder, as the window does at its start.
void recover(CommandContext& context, bool quiet) {
    try {
        const store::Recovery recovery = recover_cut_off_restore(context.places.chrome_dir);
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
    } catch (...) {
        context.console.err(text::cut_off_restore_failed(text::describe_current_failure()) + "\n");
    }
}

// The exit code of a failure in flight, said on the error stream after `failure_status`.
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

// The backup named by the command line: by its name, or the newest.
store::Backup chosen_backup(const Invocation& invocation, const fs::path& root) {
    if (invocation.latest) {
        const auto backups = store::list_backups(root);
        if (backups.empty()) {
            throw store::Error(store::Fault::no_backups, root);
        }
        return backups.front();
    }
    if (auto backup = store::find_backup(root, *invocation.name)) {
        return std::move(*backup);
    }
    throw store::Error(store::Fault::no_such_backup, *invocation.name, root);
}

// Asks `question` when a person can answer; true for yes. Without one, and without --yes,
// the answer is no, and the refusal says how to go on.
bool confirmed(CommandContext& context, const Invocation& invocation, const std::string& question,
               const std::string& refused) {
    if (invocation.yes) {
        return true;
    }
    if (!context.console.in_is_terminal()) {
        context.console.err(refused +
                            ": no one can answer here. Add --yes to go ahead without "
                            "a question.\n");
        return false;
    }
    context.console.err(question + " [y/N] ");
    const auto answer = context.console.read_line();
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

int backup(const Invocation& invocation, CommandContext& context) {
    ProgressDisplay display(context.console, invocation.quiet);
    try {
        recover(context, invocation.quiet);
        const BackupResult result =
            back_up(context.places.chrome_dir, backup_root_of(invocation, context.places),
                    Job{display, context.stop, context.browser, {}});
        display.clear();
        context.console.out(store::utf8(result.backup.name) + "\n");
        if (!invocation.quiet || !result.skipped.empty()) {
            context.console.err(text::backup_complete_status(result.skipped.size()) + "\n");
        }
        for (const auto& file : result.skipped) {
            context.console.err("  " + store::utf8(file.path) + ": " + file.reason + "\n");
        }
        return result.skipped.empty() ? exit_code::done : exit_code::skipped;
    } catch (...) {
        return report_failure(context, text::backup_job, invocation.quiet, &display);
    }
}

int restore(const Invocation& invocation, CommandContext& context) {
    ProgressDisplay display(context.console, invocation.quiet);
    try {
        const fs::path root = backup_root_of(invocation, context.places);
        check_backup_root(root, context.places.chrome_dir);
        const store::Backup backup = chosen_backup(invocation, root);
        if (!confirmed(context, invocation,
                       text::restore_question(backup, context.places.chrome_dir), "Not restored")) {
            return exit_code::usage;
        }
        recover(context, invocation.quiet);
        const RestoreResult result =
            restore_backup(backup.path, context.places.chrome_dir,
                           Job{display, context.stop, context.browser, {}});
        display.clear();
        context.console.out(store::utf8(backup.name) + "\n");
        if (!invocation.quiet) {
            context.console.err(std::string(text::restore_complete) + "\n");
        }
        if (!result.leftover.empty()) {
            context.console.err(text::leftover_warning(result.leftover) + "\n");
        }
        return exit_code::done;
    } catch (...) {
        return report_failure(context, text::restore_job, invocation.quiet, &display);
    }
}

int remove(const Invocation& invocation, CommandContext& context) {
    try {
        const fs::path root = backup_root_of(invocation, context.places);
        check_backup_root(root, context.places.chrome_dir);
        const store::Backup backup = chosen_backup(invocation, root);
        check_deletable(backup.path, context.places.chrome_dir);
        if (!confirmed(context, invocation, text::delete_question(backup), "Not deleted")) {
            return exit_code::usage;
        }
        delete_backup(backup.path, context.places.chrome_dir);
        if (!invocation.quiet) {
            context.console.err(std::string(text::backup_deleted) + "\n");
        }
        return exit_code::done;
    } catch (...) {
        return report_failure(context, text::delete_job, invocation.quiet, nullptr);
    }
}

int list(const Invocation& invocation, CommandContext& context) {
    try {
        const fs::path root = backup_root_of(invocation, context.places);
        check_backup_root(root, context.places.chrome_dir);
        const auto backups = store::list_backups(root);
        std::string output = invocation.json ? "[" : "";
        for (std::size_t i = 0; i < backups.size(); ++i) {
            const store::Backup& backup = backups[i];
            const store::TreeTotals totals =
                store::tree_totals(backup.path).value_or(store::TreeTotals{});
            if (!invocation.json) {
                output += store::list_entry(backup.name, totals.bytes) + "\n";
                continue;
            }
            const auto made_at = backup.made_at ? json::local_time(*backup.made_at) : std::nullopt;
            output += std::string(i == 0 ? "\n" : ",\n") +
                      "  {\"name\": " + json::string(store::utf8(backup.name)) +
                      ", \"path\": " + json::string(store::utf8(backup.path)) +
                      ", \"size_bytes\": " + std::to_string(totals.bytes) +
                      ", \"files\": " + std::to_string(totals.files) +
                      ", \"made_at\": " + (made_at ? json::string(*made_at) : "null") + "}";
        }
        if (invocation.json) {
            output += backups.empty() ? "]\n" : "\n]\n";
        }
        context.console.out(output);
        return exit_code::done;
    } catch (...) {
        context.console.err(
            "Could not read the backup folder: " + text::describe_current_failure() + "\n");
        return exit_code::failed;
    }
}

}  // namespace

int run_command(const Invocation& invocation, CommandContext& context) {
    switch (invocation.command) {
        case Command::help:
            context.console.out(help_text(invocation.help_for));
            return exit_code::done;
        case Command::version:
            context.console.out(version_text());
            return exit_code::done;
        case Command::backup:
            return backup(invocation, context);
        case Command::list:
            return list(invocation, context);
        case Command::restore:
            return restore(invocation, context);
        case Command::remove:
            return remove(invocation, context);
        case Command::window:
            break;
    }
    return exit_code::usage;
}

}  // namespace larkspan::cli
