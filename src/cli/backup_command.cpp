/*
 * Runs one backup from the command line: it packs the invocation into a request, lets
 * BackupService do the work, then turns the outcome into messages and an exit code. The name of
 * the new backup is written to out, while the notes and warnings written here go to err, so a
 * script can read the name by itself. Old backups may be removed during the same run, which is
 * reported through callbacks as it happens and summed up at the end.
 */
#include <string>

#include "cli/command_support.h"
#include "core/backup_age.h"

namespace larkspan::cli {

int backup_command(const Invocation& invocation, CommandContext& context,
                   const BackupService& service) {
    ProgressDisplay display(context.console, service.browser(), invocation.quiet);
    const BackupRequest request{invocation.if_browser_closed,
                                invocation.if_older_than,
                                invocation.keep,
                                invocation.scheduled,
                                invocation.at_log_out,
                                BackupOptions{invocation.with_caches}};
    std::vector<std::string> removed;
    // The callbacks hold references to locals of this function, so they must not be called after
    // it returns. Removed names are collected even when quiet.
    const BackupEvents events{
        [&](const store::Backup& backup) {
            removed.push_back(text::utf8(backup.name));
            if (!invocation.quiet) {
                context.console.err(removed_line(removed.back()) + "\n");
            }
        },
        [&](const std::string& why) {
            context.console.err("Could not write the log of automatic runs: " + why + "\n");
        },
        {}};
    BackupRun run;
    try {
        // Without a notifier factory a scheduled run takes the plain path below, though the
        // request still says that it is scheduled.
        if (invocation.scheduled && context.notifier) {
            const std::unique_ptr<platform::Notifier> notifier = context.notifier();
            ScheduledRun scheduled =
                service.run_scheduled(request, job_of(context, display), *notifier, events);
            // If the scheduled run led to a further backup, that one's result replaces the first
            // and is what gets reported from here on.
            run = scheduled.asked_backup ? std::move(*scheduled.asked_backup)
                                         : std::move(scheduled.run);
        } else {
            run = service.run_backup(request, job_of(context, display), events);
        }
    } catch (...) {
        return report_failure(context, text::backup_job, invocation.quiet, &display);
    }
    switch (run.outcome) {
        case BackupRun::Outcome::turned_off:
            if (!invocation.quiet) {
                context.console.err("No backup taken: automatic backups are off.\n");
            }
            // Taking no backup because automatic ones are off, or because none is due, counts as
            // success, so a scheduler sees no failure.
            return exit_code::done;
        case BackupRun::Outcome::not_due:
            if (!invocation.quiet) {
                // Relies on the service giving not_due just when a newest backup exists and
                // --if-older-than was given, since both are dereferenced.
                context.console.err(
                    not_due_note(text::utf8(run.newest->name), run.age, *invocation.if_older_than) +
                    "\n");
            }
            return exit_code::done;
        case BackupRun::Outcome::browser_open:
            // Said even when quiet, and given its own exit code, because the backup asked for was
            // not taken.
            context.console.err(browser_open_note() + "\n");
            return exit_code::browser_open;
        case BackupRun::Outcome::backed_up:
            break;
    }
    // The progress display is cleared before the result is written.
    display.clear();
    const BackupResult& made = run.made;
    context.console.out(text::utf8(made.backup.name) + "\n");
    // Skipped files break through quiet: with two skipped, the status and a line for each are
    // still written.
    if (!invocation.quiet || !made.skipped.empty()) {
        context.console.err(text::backup_complete_status(made.skipped, made.left_out.size()) +
                            "\n");
    }
    for (const auto& file : made.skipped) {
        context.console.err("  " + text::skipped_line(file) + "\n");
    }
    if (made.not_linked) {
        context.console.err(text::not_linked_warning(*made.not_linked) + "\n");
    }
    if (run.prune_withheld) {
        context.console.err(std::string(text::prune_withheld) + "\n");
    } else if (run.prune_failure) {
        // The stored exception is thrown again so that report_failure runs inside a handler, as it
        // does for the backup itself. The backup has been made and named by now, but the exit code
        // returned is that of the pruning failure.
        try {
            std::rethrow_exception(run.prune_failure);
        } catch (...) {
            return report_failure(context, text::prune_job, invocation.quiet, nullptr);
        }
    } else if (!invocation.quiet && !removed.empty()) {
        context.console.err(
            prune_summary(removed.size(), run.pruned.free_before, run.pruned.free_after) + "\n");
    }
    return made.skipped.empty() ? exit_code::done : exit_code::skipped;
}

}  // namespace larkspan::cli
