#include <optional>

#include "cli/command_support.h"

namespace larkspan::cli {

namespace {

// The backups `verify` reads: the one named, every one (--all), or the newest.
std::vector<store::Backup> chosen_backups(const BackupService& service,
                                          const Invocation& invocation) {
    if (invocation.name) {
        return {service.named(*invocation.name)};
    }
    if (!invocation.all) {
        return {service.latest()};
    }
    auto backups = service.list();
    if (backups.empty()) {
        throw store::Error(store::fault::NoBackups{service.backup_root()});
    }
    return backups;
}

}  // namespace

int verify_command(const Invocation& invocation, CommandContext& context,
                   const BackupService& service) {
    // Out here, so that a stop or a failure clears its line before it is said.
    std::optional<ProgressDisplay> display;
    try {
        bool all_match = true;
        bool any_damaged = false;
        for (const store::Backup& backup : chosen_backups(service, invocation)) {
            display.emplace(context.console, service.browser(), invocation.quiet);
            if (!invocation.quiet) {
                context.console.err(text::checking(backup.name) + "\n");
            }
            const VerifyResult result = service.verify(backup, job_of(context, *display));
            display->clear();
            context.console.out(verify_report(backup.name, result));
            all_match = all_match && result.matches();
            any_damaged = any_damaged || result.damaged();
        }
        if (any_damaged && !invocation.quiet) {
            context.console.err(std::string(text::damaged_backup_advice) + "\n");
        }
        return all_match ? exit_code::done : exit_code::failed;
    } catch (...) {
        return report_failure(context, text::verify_job, invocation.quiet,
                              display ? &*display : nullptr);
    }
}

}  // namespace larkspan::cli
