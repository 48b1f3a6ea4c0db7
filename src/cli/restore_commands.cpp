#include "cli/command_support.h"
#include "store/fault/error.h"
#include "store/text/path_text.h"

namespace larkspan::cli {

namespace fs = std::filesystem;

int restore_command(const Invocation& invocation, CommandContext& context) {
    ProgressDisplay display(context.console, invocation.quiet);
    try {
        const fs::path root = backup_root_of(invocation, context);
        check_backup_root(root, context.places.chrome_dir);
        const store::Backup backup = chosen_backup(context, invocation, root);
        if (!confirmed(context, invocation,
                       text::restore_question(backup, context.places.chrome_dir), "Not restored")) {
            return refused_exit_code(context);
        }
        recover(context, invocation.quiet);
        const Job job{display, context.stop, context.browser, context.fs};
        RestoreResult result;
        try {
            result = restore_backup(backup.path, context.places.chrome_dir, job);
        } catch (const store::Error& error) {
            // A backup whose manifest cannot be trusted is restored unchecked only when a
            // person says so, --yes or not; nothing was done yet.
            if (error.fault != store::Fault::manifest_damaged || !can_ask(context)) {
                throw;
            }
            display.clear();
            if (!asked(context,
                       text::restore_unchecked_question(backup.name, error.manifest_problem,
                                                        error.code),
                       "Not restored")) {
                return refused_exit_code(context);
            }
            result = restore_backup(backup.path, context.places.chrome_dir, job,
                                    DamagedManifest::restore_unchecked);
        }
        display.clear();
        context.console.out(store::utf8(backup.name) + "\n");
        if (!invocation.quiet) {
            context.console.err(text::restore_complete_status(result.links) + "\n");
        }
        if (!result.links.empty()) {
            context.console.err(text::links_restored_warning(result.links) + "\n");
        }
        // Done, and said so: the old data folder is only removed now.
        const fs::path leftover = result.previous->remove();
        if (!leftover.empty()) {
            context.console.err(text::leftover_warning(leftover) + "\n");
        }
        return exit_code::done;
    } catch (...) {
        return report_failure(context, text::restore_job, invocation.quiet, &display);
    }
}

int delete_command(const Invocation& invocation, CommandContext& context) {
    try {
        const fs::path root = backup_root_of(invocation, context);
        check_backup_root(root, context.places.chrome_dir);
        const store::Backup backup = chosen_backup(context, invocation, root);
        check_deletable(backup.path, context.places.chrome_dir);
        if (!confirmed(context, invocation, text::delete_question(backup), "Not deleted")) {
            return refused_exit_code(context);
        }
        delete_backup(context.fs, backup.path, context.places.chrome_dir);
        if (!invocation.quiet) {
            context.console.err(std::string(text::backup_deleted) + "\n");
        }
        return exit_code::done;
    } catch (...) {
        return report_failure(context, text::delete_job, invocation.quiet, nullptr);
    }
}

}  // namespace larkspan::cli
