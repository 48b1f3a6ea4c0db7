#include "cli/command_support.h"
#include "store/fault/error.h"

namespace larkspan::cli {

namespace fs = std::filesystem;

int restore_command(const Invocation& invocation, CommandContext& context,
                    const BackupService& service) {
    ProgressDisplay display(context.console, service.browser(), invocation.quiet);
    try {
        const store::Backup backup = chosen_backup(service, invocation);
        const std::optional<bool> key_matches = service.key_matches(backup);
        const std::string question =
            invocation.profile
                ? restore_profile_question(backup, *invocation.profile, service.data_folder(),
                                           service.browser(), key_matches)
                : text::restore_question(backup, service.data_folder(), service.browser(),
                                         key_matches);
        if (key_matches == false && invocation.yes && !invocation.quiet) {
            context.console.err(std::string(text::key_warning) + "\n");  // unasked, still said
        }
        if (!confirmed(context, invocation, question, "Not restored")) {
            return refused_exit_code(context);
        }
        // A backup whose manifest cannot be trusted is restored unchecked only when a person
        // says so, --yes or not; without one to ask, it is refused.
        const AskUnchecked ask = [&](const UncheckedRestore& question) {
            display.clear();
            return asked(context,
                         text::restore_unchecked_question(question.backup, question.problem,
                                                          question.code, service.browser()),
                         "Not restored");
        };
        const AskUnchecked asking = can_ask(context) ? ask : nullptr;
        RestoreResult result = invocation.profile
                                   ? service.restore_profile(backup, *invocation.profile,
                                                             job_of(context, display), asking)
                                   : service.restore(backup, job_of(context, display), asking);
        if (result.declined) {
            return refused_exit_code(context);
        }
        display.clear();
        context.console.out(text::utf8(backup.name) + "\n");
        if (!invocation.quiet) {
            context.console.err(
                (invocation.profile
                     ? text::profile_restore_complete_status(*invocation.profile, result.links,
                                                             result.caches_left_out)
                     : text::restore_complete_status(result.links, result.caches_left_out)) +
                "\n");
        }
        if (!result.links.empty()) {
            context.console.err(text::links_restored_warning(result.links) + "\n");
        }
        // Done, and said so: the old data folder is only removed now.
        const fs::path leftover = service.remove_set_aside(*result.previous);
        if (!leftover.empty()) {
            context.console.err(text::leftover_warning(leftover) + "\n");
        }
        return exit_code::done;
    } catch (...) {
        return report_failure(context, text::restore_job, invocation.quiet, &display);
    }
}

int delete_command(const Invocation& invocation, CommandContext& context,
                   const BackupService& service) {
    ProgressDisplay display(context.console, service.browser(), invocation.quiet);
    try {
        const store::Backup backup = chosen_backup(service, invocation);
        service.check_deletable(backup);
        if (!confirmed(context, invocation, text::delete_question(backup), "Not deleted")) {
            return refused_exit_code(context);
        }
        service.delete_backup(backup, job_of(context, display));
        if (!invocation.quiet) {
            context.console.err(std::string(text::backup_deleted) + "\n");
        }
        return exit_code::done;
    } catch (...) {
        return report_failure(context, text::delete_job, invocation.quiet, nullptr);
    }
}

}  // namespace larkspan::cli
