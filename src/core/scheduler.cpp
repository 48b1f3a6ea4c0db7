#include "core/scheduler.h"

#include <fstream>
#include <optional>

#include "platform/process.h"
#include "store/fs/native_file_system.h"
#include "store/fs/small_file.h"
#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// What systemctl says when no user service manager answers.
bool no_manager_answers(const std::string& output) {
    return output.find("Failed to connect to bus") != std::string::npos ||
           output.find("$DBUS_SESSION_BUS_ADDRESS") != std::string::npos ||
           output.find("XDG_RUNTIME_DIR") != std::string::npos;
}

std::string failure(const std::string& what, const platform::ProgramEnd& end) {
    std::string output = end.output;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    return what + " (exit code " + std::to_string(end.exit_code) + ")" +
           (output.empty() ? "" : ": " + output);
}

// A unit's file as it stood before a change: none, or the program's own with these bytes.
struct StandingUnit {
    fs::path file;
    std::optional<std::string> bytes;
};

struct StandingUnits {
    StandingUnit service;
    StandingUnit timer;
    StandingUnit log_out;

    bool any() const { return service.bytes || timer.bytes || log_out.bytes; }
};

ScheduleError in_the_way(const fs::path& file, const std::string& why, const std::string& advice) {
    return ScheduleError(store::utf8(file) + " stands in the way: " + why +
                         ", so it was left as it was and nothing was changed; " + advice + ".");
}

// The unit at `file` where none or the program's own stands there, as `own` tells: a plain
// file, never a link. Throws ScheduleError, ending with `advice`, for any other.
StandingUnit standing_unit(const fs::path& file, bool (*own)(std::string_view),
                           const std::string& advice) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    if (status.type() == fs::file_type::not_found) {
        return {file, std::nullopt};
    }
    if (error) {
        throw in_the_way(file, "it cannot be read (" + error.message() + ")", advice);
    }
    std::optional<std::string> bytes;
    if (status.type() == fs::file_type::regular) {
        bytes = store::read_small_file(store::native_file_system(), file);
    }
    if (!bytes || !own(*bytes)) {
        throw in_the_way(file, "Larkspan did not write it, or it was changed since", advice);
    }
    return {file, std::move(bytes)};
}

class SystemdScheduler : public Scheduler {
  public:
    SystemdScheduler(SystemdPlaces places, ProgramRunner run)
        : places_(std::move(places)), run_(std::move(run)) {}

    ScheduleInstall install(const std::vector<std::string>& arguments) override {
        const ScheduleInstall fallback{
            ScheduleVia::crontab, crontab_line(places_.program, arguments, places_.environment)};
        if (!places_.manager_running || places_.systemctl.empty()) {
            return fallback;
        }
        const std::string service_text =
            systemd_service_unit(places_.program, arguments, places_.environment);
        const std::string log_out_text = systemd_log_out_unit(
            places_.program, log_out_arguments(arguments), places_.environment);
        const StandingUnits before = standing_units("move it away for Larkspan to write its own");
        bool reloaded = false;
        bool no_manager = false;
        try {
            write_unit(service_file(), service_text);
            write_unit(timer_file(), systemd_timer_unit());
            write_unit(log_out_file(), log_out_text);
            const auto reload = systemctl({"daemon-reload"});
            no_manager = reload.exit_code != 0 && no_manager_answers(reload.output);
            if (!no_manager) {
                require(reload, "systemctl --user daemon-reload failed");
                reloaded = true;
                require(systemctl({"enable", "--now", timer_unit(), log_out_unit()}),
                        "systemctl --user enable --now " + timer_unit() + " " + log_out_unit() +
                            " failed");
            }
        } catch (const ScheduleError& error) {
            put_back(before, reloaded, error.what());
            throw;
        }
        if (no_manager) {
            put_back(before, false, "no user service manager answers");
            return fallback;
        }
        return {ScheduleVia::systemd, {}};
    }

    void remove() override {
        const StandingUnits before = standing_units("it is yours to disable or remove");
        if (!places_.systemctl.empty() && places_.manager_running && before.any()) {
            // Stopping the log-out unit runs its backup, which takes none once automatic
            // backups are no longer remembered as on.
            const auto disable = systemctl({"disable", "--now", timer_unit(), log_out_unit()});
            if (disable.exit_code != 0 && !no_manager_answers(disable.output)) {
                require(disable, "systemctl --user disable --now " + timer_unit() + " " +
                                     log_out_unit() + " failed");
            }
        }
        remove_file(log_out_file());
        remove_file(timer_file());
        remove_file(service_file());
        if (!places_.systemctl.empty() && places_.manager_running) {
            tidy({"daemon-reload"});  // the manager's view of units that are gone
        }
    }

    std::optional<ScheduleVia> installed() override {
        if (timer_runs()) {
            return ScheduleVia::systemd;
        }
        if (crontab_line_runs()) {
            return ScheduleVia::crontab;
        }
        return std::nullopt;
    }

  private:
    // Whether the program's own timer and service are in place and the timer is enabled:
    // not a unit of that name a user wrote, nor one removed or disabled by hand since.
    bool timer_runs() {
        if (places_.systemctl.empty() || !places_.manager_running) {
            return false;
        }
        try {
            const StandingUnit service = standing_unit(service_file(), is_own_service_unit, "");
            const StandingUnit timer = standing_unit(timer_file(), is_own_timer_unit, "");
            if (!service.bytes || !timer.bytes) {
                return false;
            }
        } catch (const ScheduleError&) {
            return false;  // not ours
        }
        return systemctl({"is-enabled", "--quiet", timer_unit()}).exit_code == 0;
    }

    // Whether the user's crontab holds a line that runs the program's automatic backups.
    bool crontab_line_runs() {
        if (places_.crontab.empty()) {
            return false;
        }
        try {
            const auto listed = run_(places_.crontab, {"-l"});
            // Not 0: no crontab for this user, or none allowed; cron runs nothing then.
            return listed.exit_code == 0 &&
                   crontab_runs(listed.output, places_.program, *places_.browser);
        } catch (const std::system_error&) {
            return false;  // it cannot be run: nor can cron take a line from it
        }
    }

    std::string timer_unit() const { return timer_unit_of(*places_.browser); }
    std::string log_out_unit() const { return log_out_unit_of(*places_.browser); }
    fs::path service_file() const {
        return places_.unit_folder / service_unit_of(*places_.browser);
    }
    fs::path timer_file() const { return places_.unit_folder / timer_unit(); }
    fs::path log_out_file() const { return places_.unit_folder / log_out_unit(); }

    // The service and the timer as they stand. Any file there but the program's own refuses
    // the change before anything is touched: it may be the user's.
    StandingUnits standing_units(const std::string& advice) const {
        return {standing_unit(service_file(), is_own_service_unit, advice),
                standing_unit(timer_file(), is_own_timer_unit, advice),
                standing_unit(log_out_file(), is_own_log_out_unit, advice)};
    }

    static void write_unit(const fs::path& file, std::string_view text) {
        try {
            store::write_small_file(store::native_file_system(), file, text);
        } catch (const fs::filesystem_error& error) {
            throw ScheduleError(std::string("cannot write the systemd units: ") + error.what());
        }
    }

    // Puts back what stood before a change that failed for `why`: the earlier units' bytes,
    // or none where none stood, and the manager's view of them where it had read the new
    // ones. Throws ScheduleError, with `why`, where the files cannot be put back.
    void put_back(const StandingUnits& before, bool reloaded, const std::string& why) {
        if (reloaded && !before.timer.bytes) {
            tidy({"disable", timer_unit()});  // enabled, perhaps, before starting it failed
        }
        if (reloaded && !before.log_out.bytes) {
            tidy({"disable", log_out_unit()});
        }
        for (const StandingUnit* unit : {&before.service, &before.timer, &before.log_out}) {
            try {
                if (unit->bytes) {
                    store::write_small_file(store::native_file_system(), unit->file, *unit->bytes);
                } else {
                    remove_file(unit->file);
                }
            } catch (const std::exception& error) {
                throw ScheduleError(why + "; and " + store::utf8(unit->file) +
                                    " could not be put back as it was: " + error.what());
            }
        }
        if (reloaded) {
            tidy({"daemon-reload"});
        }
    }

    static void remove_file(const fs::path& file) {
        std::error_code error;
        fs::remove(file, error);
        std::error_code ignored;
        if (error && fs::symlink_status(file, ignored).type() != fs::file_type::not_found) {
            throw ScheduleError("cannot remove " + store::utf8(file) + ": " + error.message());
        }
    }

    platform::ProgramEnd systemctl(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "--user");
        try {
            return run_(places_.systemctl, arguments);
        } catch (const std::system_error& error) {
            throw ScheduleError(error.what());
        }
    }

    // A call whose failure changes nothing that follows.
    void tidy(std::vector<std::string> arguments) {
        try {
            systemctl(std::move(arguments));
        } catch (const ScheduleError&) {
        }
    }

    static void require(const platform::ProgramEnd& end, const std::string& what) {
        if (end.exit_code != 0) {
            throw ScheduleError(failure(what, end));
        }
    }

    const SystemdPlaces places_;
    const ProgramRunner run_;
};

// The task's definition in a file for schtasks, removed when this goes.
class TaskFile {
  public:
    // Named for this process, so that two programs changing the schedule at once never
    // register each other's definition.
    TaskFile(const fs::path& folder, const std::string& xml)
        : path_(folder / ("larkspan-task-" + std::to_string(platform::process_id()) + ".xml")) {
        // UTF-16, little-endian, with its byte-order mark: what schtasks reads for sure.
        const std::u16string text = fs::path(std::u8string(xml.begin(), xml.end())).u16string();
        std::string bytes = "\xFF\xFE";
        for (const char16_t unit : text) {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        try {
            store::write_small_file(store::native_file_system(), path_, bytes);
        } catch (const fs::filesystem_error& error) {
            throw ScheduleError(std::string("cannot write the task's definition: ") + error.what());
        }
    }
    ~TaskFile() {
        std::error_code error;
        fs::remove(path_, error);
    }
    TaskFile(const TaskFile&) = delete;
    TaskFile& operator=(const TaskFile&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

class TaskScheduler : public Scheduler {
  public:
    TaskScheduler(TaskPlaces places, ProgramRunner run)
        : places_(std::move(places)), run_(std::move(run)) {}

    ScheduleInstall install(const std::vector<std::string>& arguments) override {
        const TaskFile file(places_.temporary_folder,
                            task_xml(places_.program, arguments, places_.user_sid));
        const auto end =
            schtasks({"/Create", "/XML", store::utf8(file.path()), "/TN", places_.task_name, "/F"});
        if (end.exit_code != 0) {
            throw ScheduleError(failure("the Task Scheduler refused the task", end));
        }
        return {ScheduleVia::task_scheduler, {}};
    }

    void remove() override {
        const auto end = schtasks({"/Delete", "/TN", places_.task_name, "/F"});
        if (end.exit_code == 0) {
            return;
        }
        // Gone only where the service answers (the listing of every task succeeds) and the
        // query of this one finds nothing: a query that fails (the service stopped, no
        // permission) shows nothing. Exit codes only: the listing comes in the console's
        // code page, in which a user's name in the task's may not read as it was written.
        const auto listing = schtasks({"/Query", "/FO", "CSV", "/NH"});
        if (listing.exit_code != 0 || listed(definition())) {
            throw ScheduleError(failure("the Task Scheduler did not remove the task", end));
        }
    }

    std::optional<ScheduleVia> installed() override {
        // There, and not disabled by hand.
        const auto end = definition();
        if (listed(end) && task_xml_enabled(end.output)) {
            return ScheduleVia::task_scheduler;
        }
        return std::nullopt;
    }

  private:
    // The task's definition as the Task Scheduler holds it.
    platform::ProgramEnd definition() {
        return schtasks({"/Query", "/TN", places_.task_name, "/XML"});
    }

    // A task found is listed; an exit code of 0 with nothing said is no answer (Wine's
    // schtasks does not list tasks).
    static bool listed(const platform::ProgramEnd& end) {
        return end.exit_code == 0 && !end.output.empty();
    }

    platform::ProgramEnd schtasks(const std::vector<std::string>& arguments) {
        try {
            return run_(places_.schtasks, arguments);
        } catch (const std::system_error& error) {
            throw ScheduleError(error.what());
        }
    }

    const TaskPlaces places_;
    const ProgramRunner run_;
};

}  // namespace

std::unique_ptr<Scheduler> systemd_scheduler(SystemdPlaces places, ProgramRunner run) {
    return std::make_unique<SystemdScheduler>(std::move(places), std::move(run));
}

std::unique_ptr<Scheduler> task_scheduler(TaskPlaces places, ProgramRunner run) {
    return std::make_unique<TaskScheduler>(std::move(places), std::move(run));
}

}  // namespace larkspan
