#include "cli/command_support.h"
#include "core/schedule_file.h"
#include "store/settings/run_log.h"
#include "store/text/path_text.h"

namespace larkspan::cli {

namespace {

// Saves `record` once its schedule is installed; where that fails, installs again what
// `earlier` (the record before) says, or removes it, before the failure goes on: the
// system never runs what the record, which `schedule` and the window's warning go by,
// does not say.
void save_or_put_back(Scheduler& scheduler, const std::filesystem::path& file,
                      const ScheduleRecord& record, const std::optional<ScheduleRecord>& earlier) {
    try {
        save_schedule(file, record);
    } catch (...) {
        const std::string why = text::describe_current_failure();
        try {
            if (earlier) {
                scheduler.install(automatic_run_arguments(earlier->settings));
            } else {
                scheduler.remove();
            }
        } catch (...) {
            throw ScheduleError(why +
                                "; and the earlier automatic backups could not be put back: " +
                                text::describe_current_failure());
        }
        throw;
    }
}

}  // namespace

int schedule_command(const Invocation& invocation, CommandContext& context) {
    const Places& places = context.places;
    const std::optional<ScheduleRecord> earlier = load_schedule(places.schedule_file);
    if (!invocation.schedule) {
        context.console.out(schedule_status_text(earlier) + "\n" +
                            last_run_text(store::read_runs(context.fs, places.run_log, 1)) +
                            "\nThe log of automatic runs: " + store::utf8(places.run_log) + "\n");
        return exit_code::done;
    }
    try {
        const std::unique_ptr<Scheduler> scheduler = context.scheduler();
        if (*invocation.schedule == "off") {
            scheduler->remove();
            forget_schedule(places.schedule_file);
            context.console.out(off_text(earlier) + "\n");
            return exit_code::done;
        }
        ScheduleSettings settings;
        settings.interval = *parse_interval(*invocation.schedule);
        settings.keep = invocation.keep;
        const ScheduleInstall install = scheduler->install(automatic_run_arguments(settings));
        const ScheduleRecord record{
            settings, install.via,
            std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now())};
        save_or_put_back(*scheduler, places.schedule_file, record, earlier);
        context.console.out(install_text(install, record) + "\n");
        return exit_code::done;
    } catch (...) {
        context.console.err(
            "Could not change the automatic backups: " + text::describe_current_failure() + "\n");
        return exit_code::failed;
    }
}

}  // namespace larkspan::cli
