#include <string>

#include "cli/command_support.h"
#include "core/backup_age.h"
#include "core/prune.h"
#include "store/fault/error.h"
#include "store/fault/stopped.h"
#include "store/settings/run_log.h"
#include "store/text/path_text.h"

namespace larkspan::cli {

namespace fs = std::filesystem;

namespace {

// Left running: a backup that may only be taken while the browser is closed never ends it,
// even when it starts meanwhile (the files it holds are reported as skipped).
class LeaveBrowser final : public BrowserEnder {
  public:
    void end_browser() override {}
};

// Writes the run's line in the log of automatic runs, when this is one; a log that cannot
// be written is said, and changes nothing of the run.
class RunLog {
  public:
    RunLog(const Invocation& invocation, CommandContext& context)
        : on_(invocation.scheduled && !context.places.run_log.empty()), context_(context) {
        record_.time =
            std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    }

    store::RunRecord& record() { return record_; }

    void write(store::RunOutcome outcome) {
        if (!on_) {
            return;
        }
        record_.outcome = outcome;
        try {
            store::append_run(context_.fs, context_.places.run_log, record_);
        } catch (...) {
            context_.console.err("Could not write the log of automatic runs: " +
                                 text::describe_current_failure() + "\n");
        }
    }

  private:
    const bool on_;
    CommandContext& context_;
    store::RunRecord record_;
};

// Prunes after the backup `made`, which stays; the removed backups on the error stream.
// Throws as prune does.
std::vector<std::string> prune_after_backup(const Invocation& invocation, CommandContext& context,
                                            const fs::path& root, const fs::path& made) {
    std::vector<std::string> removed;
    const PruneResult result =
        prune(context.fs, plan_prune(context.fs, root, invocation.keep, made), root,
              context.places.chrome_dir, context.stop.token(), [&](const store::Backup& backup) {
                  removed.push_back(store::utf8(backup.name));
                  if (!invocation.quiet) {
                      context.console.err(removed_line(store::utf8(backup.name)) + "\n");
                  }
              });
    if (!invocation.quiet && !removed.empty()) {
        context.console.err(prune_summary(removed.size(), result.free_before, result.free_after) +
                            "\n");
    }
    return removed;
}

}  // namespace

int backup_command(const Invocation& invocation, CommandContext& context) {
    const fs::path root = backup_root_of(invocation, context);
    RunLog log(invocation, context);
    if (invocation.if_older_than) {
        // A root that cannot be read is said by the backup that follows.
        const auto newest = store::newest_made_backup(context.fs, root);
        const auto now = std::chrono::system_clock::now();
        if (newest && !backup_due(newest->made_at, now, *invocation.if_older_than)) {
            if (!invocation.quiet) {
                context.console.err(not_due_note(store::utf8(newest->name),
                                                 backup_age(*newest->made_at, now),
                                                 *invocation.if_older_than) +
                                    "\n");
            }
            log.record().backup = store::utf8(newest->name);
            log.write(store::RunOutcome::not_due);
            return exit_code::done;
        }
    }
    if (invocation.if_browser_closed && context.browser.running()) {
        context.console.err(browser_open_note() + "\n");
        log.write(store::RunOutcome::browser_open);
        return exit_code::browser_open;
    }
    ProgressDisplay display(context.console, invocation.quiet);
    LeaveBrowser leave;
    BackupResult result;
    try {
        recover(context, invocation.quiet);
        BrowserEnder& browser = invocation.if_browser_closed
                                    ? static_cast<BrowserEnder&>(leave)
                                    : static_cast<BrowserEnder&>(context.browser);
        result = back_up(context.places.chrome_dir, root,
                         Job{display, context.stop, browser, context.fs});
    } catch (const store::Stopped&) {
        const int code = report_failure(context, text::backup_job, invocation.quiet, &display);
        log.write(store::RunOutcome::stopped);
        return code;
    } catch (...) {
        log.record().message = text::describe_current_failure();
        const int code = report_failure(context, text::backup_job, invocation.quiet, &display);
        log.write(store::RunOutcome::failed);
        return code;
    }
    display.clear();
    context.console.out(store::utf8(result.backup.name) + "\n");
    if (!invocation.quiet || !result.skipped.empty()) {
        context.console.err(text::backup_complete_status(result.skipped) + "\n");
    }
    for (const auto& file : result.skipped) {
        context.console.err("  " + text::skipped_line(file) + "\n");
    }
    log.record().backup = store::utf8(result.backup.name);
    log.record().files_skipped = result.skipped.size();
    const store::RunOutcome outcome =
        result.skipped.empty() ? store::RunOutcome::backed_up : store::RunOutcome::backed_up_skips;
    const bool left_files_out = result.skipped.size() > store::kept_links(result.skipped);
    if (invocation.keep.any() && left_files_out) {
        // The older backups may hold what this one lacks: none goes for a backup that is
        // not whole.
        context.console.err(std::string(prune_withheld_note()) + "\n");
        log.record().message = prune_withheld_note();  // for `schedule` to show
    } else if (invocation.keep.any()) {
        try {
            log.record().pruned = prune_after_backup(invocation, context, root, result.backup.path);
        } catch (...) {
            // The backup stands; only thinning out the old ones failed.
            log.record().message = text::describe_current_failure();
            const int code = report_failure(context, text::prune_job, invocation.quiet, nullptr);
            log.write(store::RunOutcome::failed);
            return code;
        }
    }
    log.write(outcome);
    return result.skipped.empty() ? exit_code::done : exit_code::skipped;
}

}  // namespace larkspan::cli
