#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/schedule_definition.h"
#include "core/schedule_file.h"
#include "platform/program.h"

// Turning the automatic runs on and off through the system's own scheduler. One small
// interface, so the command line can be tested with a stand-in; the system's own
// implementations take a stand-in for the programs they run, so they are tested too.
namespace larkspan {

// The scheduler refused or failed; what() says why, with the system tool's own words.
class ScheduleError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How turning automatic runs on went.
struct ScheduleInstall {
    ScheduleVia via = ScheduleVia::systemd;
    // With ScheduleVia::crontab: the line for the user's crontab. Nothing was installed.
    std::string crontab_line;
};

class Scheduler {
  public:
    virtual ~Scheduler() = default;
    // Has the system start the program with `arguments` every hour and after log-in (and,
    // where it can, with log_out_arguments at log-out), replacing an earlier registration.
    // Throws ScheduleError.
    virtual ScheduleInstall install(const std::vector<std::string>& arguments) = 0;
    // Removes the registration; none is fine. Throws ScheduleError.
    virtual void remove() = 0;
    // Who runs the automatic backups now, as the system says, asked afresh: for systemd,
    // the program's own timer and service in place and the timer enabled, else a line of
    // the user's crontab that runs the program; for the Task Scheduler, the task there and
    // enabled. Nothing where none does. Throws ScheduleError where the system cannot tell.
    virtual std::optional<ScheduleVia> installed() = 0;
};

// Runs a program by its full path with an argument list: platform::run_program, or a
// test's stand-in.
using ProgramRunner = std::function<platform::ProgramEnd(
    const std::filesystem::path& program, const std::vector<std::string>& arguments)>;

// systemd user units in `unit_folder`, through `systemctl` (a full path) with --user.
// Where no user service manager runs (`manager_running` false, or systemctl cannot reach
// it), install writes nothing and returns the crontab line instead; whether the user added
// it, `crontab -l` (`crontab`, a full path) tells.
struct SystemdPlaces {
    std::filesystem::path unit_folder;  // ~/.config/systemd/user
    std::filesystem::path systemctl;    // empty: there is none
    std::filesystem::path program;      // the program the units start
    EnvironmentList environment;        // set for the runs
    bool manager_running = false;
    std::filesystem::path crontab;  // empty: there is none
    // The browser whose automatic backups they are: its units' names (service_unit_of,
    // timer_unit_of), and the crontab lines that are its.
    const BrowserKind* browser = &google_chrome();
};
std::unique_ptr<Scheduler> systemd_scheduler(SystemdPlaces places, ProgramRunner run);

// A task of the Windows Task Scheduler, through `schtasks` (a full path) with the task's
// XML in a file under `temporary_folder`, removed afterwards.
struct TaskPlaces {
    std::filesystem::path schtasks;
    std::filesystem::path temporary_folder;
    std::filesystem::path program;  // larkspan.exe
    std::string task_name;          // task_name(user, browser)
    std::string user_sid;
};
std::unique_ptr<Scheduler> task_scheduler(TaskPlaces places, ProgramRunner run);

// The scheduler of this system for this program's backups of `browser`, with the real
// programs (system_scheduler_linux.cpp / _windows.cpp). Throws ScheduleError when the system
// cannot tell what it needs (this user's identity on Windows).
std::unique_ptr<Scheduler> system_scheduler(const store::EnvironmentReader& environment,
                                            const BrowserKind& browser);

}  // namespace larkspan
