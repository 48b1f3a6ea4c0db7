#include "cli/command_support.h"
#include "core/prune.h"

namespace larkspan::cli {

int prune_command(const Invocation& invocation, CommandContext& context,
                  const BackupService& service) {
    ProgressDisplay display(context.console, service.browser(), invocation.quiet);
    try {
        const PrunePlan plan = service.plan_prune(invocation.keep);
        if (invocation.dry_run) {
            for (std::size_t i = 0; i < plan.backups.size(); ++i) {
                context.console.out(
                    dry_run_line(text::utf8(plan.backups[i].name), plan.decisions[i]) + "\n");
            }
            return exit_code::done;
        }
        const PruneResult result =
            service.prune(plan, job_of(context, display), [&](const store::Backup& backup) {
                context.console.out(removed_line(text::utf8(backup.name)) + "\n");
            });
        if (!invocation.quiet) {
            context.console.err(
                prune_summary(result.removed.size(), result.free_before, result.free_after) + "\n");
        }
        return exit_code::done;
    } catch (...) {
        return report_failure(context, text::prune_job, invocation.quiet, nullptr);
    }
}

}  // namespace larkspan::cli
