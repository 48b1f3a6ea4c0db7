#include "cli/command_support.h"

namespace larkspan::cli {

int schedule_command(const Invocation& invocation, CommandContext& context,
                     const BackupService& service) {
    if (!invocation.schedule) {
        try {
            const std::unique_ptr<Scheduler> scheduler = context.scheduler();
            context.console.out(schedule_status_text(service.schedule_status(*scheduler)) + "\n" +
                                last_run_text(service.runs(1)) + "\nThe log of automatic runs: " +
                                text::utf8(context.places.run_log) + "\n");
            return exit_code::done;
        } catch (...) {
            context.console.err("Could not tell whether automatic backups are on: " +
                                text::describe_current_failure() + "\n");
            return exit_code::failed;
        }
    }
    try {
        const std::unique_ptr<Scheduler> scheduler = context.scheduler();
        if (*invocation.schedule == "off") {
            context.console.out(off_text(service.turn_off_schedule(*scheduler)) + "\n");
            return exit_code::done;
        }
        ScheduleSettings settings;
        settings.interval = *parse_interval(*invocation.schedule);
        settings.keep = invocation.keep;
        const auto on = service.turn_on_schedule(*scheduler, settings);
        context.console.out(install_text(on.install, on.record) + "\n");
        return exit_code::done;
    } catch (...) {
        context.console.err("Could not change the automatic backups: " +
                            text::describe_current_failure(context.places.browser) + "\n");
        return exit_code::failed;
    }
}

}  // namespace larkspan::cli
