#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/browser_kinds.h"
#include "core/keep_policy.h"
#include "store/settings/locations.h"

// What automatic backups are, as data: the arguments of every automatic run and the
// texts the system's schedulers take (systemd user units, a Task Scheduler task, a
// crontab line). Pure: nothing here touches the disk or starts anything.
namespace larkspan {

enum class ScheduleInterval { hourly, daily, weekly };

// "hourly", "daily", "weekly"; nothing for any other word.
std::optional<ScheduleInterval> parse_interval(std::string_view word);
std::string interval_word(ScheduleInterval interval);
std::chrono::seconds interval_length(ScheduleInterval interval);

struct ScheduleSettings {
    ScheduleInterval interval = ScheduleInterval::daily;
    KeepRules keep;

    bool operator==(const ScheduleSettings&) const = default;
};

// The arguments of every automatic run of `browser`'s backups: "backup", "--scheduled" (a run
// nobody started by hand: background priority, no window, a line in the run log),
// "--browser" and its id, "--if-browser-closed", "--if-older-than" and a little less than
// the interval, then the keep options. The system starts it every hour and after log-in, so
// a backup is taken at the first quiet moment once the interval has passed. (A run of a
// schedule made before browsers were told apart has no "--browser": it is Google Chrome's.)
std::vector<std::string> automatic_run_arguments(const ScheduleSettings& settings,
                                                 const BrowserKind& browser);

// The age at which the next automatic backup is due: the interval less ten minutes, so an
// hourly start a few seconds early does not push the backup to the next hour.
std::chrono::seconds due_age(ScheduleInterval interval);

// Environment variables that decide where the program finds the browser's data and its
// own files, with their values now, for those set and not empty: a run the system starts
// gets the user's login environment, which may lack what the user's shell set.
using EnvironmentList = std::vector<std::pair<std::string, std::string>>;
EnvironmentList location_environment(const store::EnvironmentReader& environment);

// Thrown for a program path or argument a scheduler's text cannot carry.
class ScheduleDefinitionError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// systemd (Linux): Google Chrome's units, which keep the names they always had; every other
// browser's carry its id ("larkspan-backup-edge.service").
inline constexpr const char* service_unit_name = "larkspan-backup.service";
inline constexpr const char* timer_unit_name = "larkspan-backup.timer";
std::string service_unit_of(const BrowserKind& browser);
std::string timer_unit_of(const BrowserKind& browser);
// The unit of the backup at log-out: "larkspan-logout.service" for Google Chrome,
// "larkspan-logout-edge.service" for the others.
inline constexpr const char* log_out_unit_name = "larkspan-logout.service";
std::string log_out_unit_of(const BrowserKind& browser);

// The arguments of the backup at log-out, from those of the hourly run: "--at-log-out"
// after "--scheduled" (none is taken once automatic backups are off, and nothing is asked),
// and no "--if-older-than": the backup repeated at every log-out links what did not
// change, so it is quick.
std::vector<std::string> log_out_arguments(const std::vector<std::string>& hourly);

// One word of an ExecStart= line, quoted so systemd reads it back as exactly `argument`
// (UTF-8): in double quotes, with backslash, quote and control characters escaped, "%"
// doubled (a specifier otherwise) and, with `expand_dollar`, "$" doubled (a variable
// otherwise; ExecStart= expands them, Environment= does not).
std::string systemd_quote(std::string_view argument, bool expand_dollar = true);

// The service that runs `program` (an absolute path) with `arguments` once, at the
// lowest processor and disk priority, with `environment` set. Exit code 3 (the browser
// was open) counts as success: the next start tries again. Throws
// ScheduleDefinitionError for a relative program path.
std::string systemd_service_unit(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments,
                                 const EnvironmentList& environment);

// The timer that starts the service every hour, a few minutes after log-in, and once
// at start when an hour was missed while the machine was off.
std::string systemd_timer_unit();

// The unit that runs `program` with `arguments` (log_out_arguments) when the user's service
// manager stops, as the user's last session ends: started at log-in, it does nothing until
// it is stopped, and is stopped before the manager itself. Bounded to 30 seconds, so a
// log-out is never held for long; its exit code is passed over (3: the browser was open).
// Throws ScheduleDefinitionError for a relative program path.
std::string systemd_log_out_unit(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments,
                                 const EnvironmentList& environment);

// Whether `text` is, byte for byte, a unit this program writes: the service as
// systemd_service_unit writes it for some program, environment and arguments that begin
// "backup", "--scheduled"; the timer as systemd_timer_unit writes it; the log-out unit as
// systemd_log_out_unit writes it, likewise. Every version has written these texts, so units
// of earlier versions count, and a unit a user wrote, or changed since, does not.
bool is_own_service_unit(std::string_view text);
bool is_own_timer_unit(std::string_view text);
bool is_own_log_out_unit(std::string_view text);

// The same as a crontab line, for where no user service manager runs: "@hourly", then the
// variables and the command in shell quoting, "%" escaped for cron. Throws
// ScheduleDefinitionError for a line break or other control character, which no crontab
// line can carry.
std::string crontab_line(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const EnvironmentList& environment);

// Whether `crontab` (a user's crontab, as `crontab -l` prints it) holds a line, not a
// comment, that runs `program` for automatic backups of `browser` ("backup", "--scheduled"
// and "--browser" with its id; without one, Google Chrome's), as crontab_line writes it or
// as a person types it without quotes.
bool crontab_runs(std::string_view crontab, const std::filesystem::path& program,
                  const BrowserKind& browser);

// The Task Scheduler (Windows).

// The task's name, one per account and browser: "Larkspan automatic backup - USER" for
// Google Chrome (the name it always had), "Larkspan automatic backup (edge) - USER" for the
// others.
std::string task_name(const std::string& user_name, const BrowserKind& browser);

// The task definition, UTF-8 text that declares UTF-16 (schtasks reads it from a file in
// UTF-16 with a byte-order mark): runs `program` with `arguments` (joined into one
// command line the C runtime splits back into exactly these) in the program's folder,
// as the user `user_sid` only while that user is logged on, without raised rights, every
// hour, at that user's log-on and when that user locks the session (the Task Scheduler
// gives a user without administrator rights no start at log-off); starts late when a start
// was missed, on battery too, never twice at once, at low priority, and is stopped after 12
// hours.
std::string task_xml(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments, const std::string& user_sid);

// Whether the task `xml` (as `schtasks /Query /XML` prints it, in UTF-16 or in bytes) is
// enabled: its settings do not say <Enabled>false</Enabled>, as a task disabled by hand's do.
bool task_xml_enabled(std::string_view xml);

// XML text escaped for an element or an attribute: & < > " ' as entities. Control
// characters XML cannot carry throw ScheduleDefinitionError.
std::string xml_escaped(std::string_view text);

}  // namespace larkspan
