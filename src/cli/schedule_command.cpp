#include "cli/command_support.h"
#include "core/schedule_file.h"
#include "store/path_text.h"
#include "store/run_log.h"

namespace larkspan::cli {

int schedule_command(const Invocation& invocation, CommandContext& context) {
    const Places& places = context.places;
    if (!invocation.schedule) {
        context.console.out(schedule_status_text(load_schedule(places.schedule_file)) + "\n" +
                            last_run_text(store::read_runs(places.run_log, 1)) +
                            "\nThe log of automatic runs: " + store::utf8(places.run_log) + "\n");
        return exit_code::done;
    }
    try {
        const std::unique_ptr<Scheduler> scheduler = context.scheduler();
        if (*invocation.schedule == "off") {
            const std::optional<ScheduleRecord> was = load_schedule(places.schedule_file);
            scheduler->remove();
            forget_schedule(places.schedule_file);
            context.console.out(off_text(was) + "\n");
            return exit_code::done;
        }
        ScheduleSettings settings;
        settings.interval = *parse_interval(*invocation.schedule);
        settings.keep = invocation.keep;
        const std::optional<ScheduleRecord> earlier = load_schedule(places.schedule_file);
        const ScheduleInstall install = scheduler->install(automatic_run_arguments(settings));
        const ScheduleRecord record{
            settings, install.via,
            std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now())};
        try {
            save_schedule(places.schedule_file, record);
        } catch (...) {
            // Back to what its record says, the earlier schedule or none: never on as the
            // record does not say, which `schedule` and the window's warning go by.
            const std::string why = text::describe_current_failure();
            try {
                if (earlier) {
                    scheduler->install(automatic_run_arguments(earlier->settings));
                } else {
                    scheduler->remove();
                }
            } catch (...) {
                throw ScheduleError(why +
                                    "; and the earlier automatic backups could not be put "
                                    "back: " +
                                    text::describe_current_failure());
            }
            throw;
        }
        context.console.out(install_text(install, record) + "\n");
        return exit_code::done;
    } catch (...) {
        context.console.err(
            "Could not change the automatic backups: " + text::describe_current_failure() + "\n");
        return exit_code::failed;
    }
}

}  // namespace larkspan::cli
