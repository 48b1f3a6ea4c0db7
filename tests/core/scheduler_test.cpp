#include "core/scheduler.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <winsvc.h>
#endif

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "store/text/path_text.h"
#include "support/temp_dir.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;

// Stands in for systemctl or schtasks: records each call, with the files of the unit
// folder or the task's definition as they were at that moment, and answers from a list.
struct FakeTool {
    struct Call {
        fs::path program;
        std::vector<std::string> arguments;
        std::string file;  // the task's definition file at the call, when it names one
    };
    std::vector<Call> calls;
    std::deque<platform::ProgramEnd> answers;  // then exit code 0

    ProgramRunner runner() {
        return [this](const fs::path& program, const std::vector<std::string>& arguments) {
            Call call{program, arguments, {}};
            const auto xml = std::find(arguments.begin(), arguments.end(), "/XML");
            if (xml != arguments.end() && xml + 1 != arguments.end()) {
                const std::string path = *(xml + 1);
                call.file = test::read_file(fs::path(std::u8string(path.begin(), path.end())));
            }
            calls.push_back(call);
            if (answers.empty()) {
                return platform::ProgramEnd{0, {}};
            }
            auto answer = answers.front();
            answers.pop_front();
            return answer;
        };
    }
    std::vector<std::vector<std::string>> argument_lists() const {
        std::vector<std::vector<std::string>> lists;
        for (const auto& call : calls) {
            lists.push_back(call.arguments);
        }
        return lists;
    }
};

const std::vector<std::string> run_arguments = {"backup", "--scheduled", "--keep-last", "3"};

class SystemdScheduler : public ::testing::Test {
  protected:
    test::TempDir temp;
    FakeTool tool;
    SystemdPlaces places{temp / "config" / "systemd" / "user",
                         "/usr/bin/systemctl",
                         "/usr/bin/larkspan",
                         {{"XDG_DATA_HOME", "/data"}},
                         true,
                         "/usr/bin/crontab"};

    std::unique_ptr<Scheduler> scheduler() { return systemd_scheduler(places, tool.runner()); }
    fs::path service() const { return places.unit_folder / service_unit_name; }
    fs::path timer() const { return places.unit_folder / timer_unit_name; }
    fs::path log_out() const { return places.unit_folder / log_out_unit_name; }
};

TEST_F(SystemdScheduler, WritesTheUnitsThenReloadsAndEnablesTheTimer) {
    const ScheduleInstall result = scheduler()->install(run_arguments);
    EXPECT_EQ(result.via, ScheduleVia::systemd);
    EXPECT_EQ(test::read_file(service()),
              systemd_service_unit(places.program, run_arguments, places.environment));
    EXPECT_EQ(test::read_file(timer()), systemd_timer_unit());
    EXPECT_EQ(test::read_file(log_out()),
              systemd_log_out_unit(places.program,
                                   {"backup", "--scheduled", "--at-log-out", "--keep-last", "3"},
                                   places.environment));
    EXPECT_EQ(
        tool.argument_lists(),
        (std::vector<std::vector<std::string>>{
            {"--user", "daemon-reload"},
            {"--user", "enable", "--now", "larkspan-backup.timer", "larkspan-logout.service"}}));
    EXPECT_EQ(tool.calls[0].program, "/usr/bin/systemctl");

    tool.calls.clear();
    EXPECT_EQ(scheduler()->installed(), ScheduleVia::systemd);
    EXPECT_EQ(tool.calls[0].arguments, (std::vector<std::string>{"--user", "is-enabled", "--quiet",
                                                                 "larkspan-backup.timer"}));

    tool.calls.clear();
    scheduler()->remove();
    EXPECT_FALSE(fs::exists(service()));
    EXPECT_FALSE(fs::exists(timer()));
    EXPECT_FALSE(fs::exists(log_out()));
    EXPECT_EQ(
        tool.argument_lists(),
        (std::vector<std::vector<std::string>>{
            {"--user", "disable", "--now", "larkspan-backup.timer", "larkspan-logout.service"},
            {"--user", "daemon-reload"}}));
}

TEST_F(SystemdScheduler, WithoutAUserServiceManagerGivesTheCrontabLineAndWritesNothing) {
    struct Case {
        const char* what;
        bool manager_running;
        fs::path systemctl;
        std::vector<platform::ProgramEnd> answers;
    };
    const Case cases[] = {
        {"no manager's socket", false, "/usr/bin/systemctl", {}},
        {"no systemctl", true, "", {}},
        {"systemctl cannot reach it",
         true,
         "/usr/bin/systemctl",
         {{1, "Failed to connect to bus: No medium found\n"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        places.manager_running = c.manager_running;
        places.systemctl = c.systemctl;
        tool.answers.assign(c.answers.begin(), c.answers.end());
        const ScheduleInstall result = scheduler()->install(run_arguments);
        EXPECT_EQ(result.via, ScheduleVia::crontab);
        EXPECT_EQ(result.crontab_line,
                  crontab_line(places.program, run_arguments, places.environment));
        EXPECT_FALSE(fs::exists(service()));
        EXPECT_FALSE(fs::exists(timer()));
        EXPECT_EQ(scheduler()->installed(), std::nullopt) << "the line is not added yet";
    }
}

// Whether they run is read from the system at each ask: the program's own units in place
// and the timer enabled, else a line of the user's crontab that runs the program.
TEST_F(SystemdScheduler, InstalledIsWhatTheSystemRunsNow) {
    const platform::ProgramEnd enabled{0, ""};
    const platform::ProgramEnd disabled{1, "disabled\n"};
    const std::string line = crontab_line(places.program, run_arguments, places.environment);
    struct Case {
        const char* what;
        bool service, timer;
        std::vector<platform::ProgramEnd> answers;  // is-enabled (where asked), crontab -l
        std::optional<ScheduleVia> running;
    };
    const Case cases[] = {
        {"its units, the timer enabled", true, true, {enabled}, ScheduleVia::systemd},
        {"the timer disabled by hand", true, true, {disabled, {0, ""}}, std::nullopt},
        {"the timer removed by hand", true, false, {{0, ""}}, std::nullopt},
        {"the service removed by hand", false, true, {{0, ""}}, std::nullopt},
        {"no units, the line in the crontab",
         false,
         false,
         {{0, "MAILTO=ann\n" + line + "\n"}},
         ScheduleVia::crontab},
        {"a disabled timer, the line typed by hand",
         true,
         true,
         {disabled, {0, "0 * * * * /usr/bin/larkspan backup --scheduled --keep-last 3\n"}},
         ScheduleVia::crontab},
        {"the line commented out", false, false, {{0, "# " + line + "\n"}}, std::nullopt},
        {"the line of another program",
         false,
         false,
         {{0, "@hourly '/opt/usr/bin/larkspan' 'backup' '--scheduled'\n"}},
         std::nullopt},
        {"no crontab", false, false, {{1, "no crontab for ann\n"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(places.unit_folder);
        fs::create_directories(places.unit_folder);
        if (c.service) {
            test::write_file(
                service(), systemd_service_unit(places.program, run_arguments, places.environment));
        }
        if (c.timer) {
            test::write_file(timer(), systemd_timer_unit());
        }
        tool.calls.clear();
        tool.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(scheduler()->installed(), c.running);
        EXPECT_TRUE(tool.answers.empty()) << "each asked";
        if (!c.running || *c.running == ScheduleVia::crontab) {
            ASSERT_FALSE(tool.calls.empty());
            EXPECT_EQ(tool.calls.back().program, places.crontab);
            EXPECT_EQ(tool.calls.back().arguments, std::vector<std::string>{"-l"});
        }
    }
}

TEST_F(SystemdScheduler, ARefusalIsAnErrorWithSystemctlsWords) {
    tool.answers = {{0, ""}, {1, "Failed to enable unit: Unit file is masked.\n"}};
    try {
        scheduler()->install(run_arguments);
        ADD_FAILURE() << "no error";
    } catch (const ScheduleError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "systemctl --user enable --now larkspan-backup.timer larkspan-logout.service "
                  "failed (exit code 1): "
                  "Failed to enable unit: Unit file is masked.");
    }
    // A unit folder that cannot be made: a file stands where it goes.
    test::write_file(temp / "blocked", "not a folder");
    places.unit_folder = temp / "blocked" / "user";
    try {
        scheduler()->install(run_arguments);
        ADD_FAILURE() << "no error";
    } catch (const ScheduleError& error) {
        const std::string what = error.what();
        EXPECT_EQ(what.rfind("cannot write the systemd units: ", 0), 0u) << what;
        EXPECT_EQ(what.find("put back"), std::string::npos) << "nothing stood to put back";
    }
}

// The units as an earlier version wrote them, for another program, other settings and an
// environment that needed quoting.
const char* const earlier_service =
    "# Written by \"larkspan schedule\"; \"larkspan schedule off\" removes it.\n"
    "[Unit]\n"
    "Description=Larkspan: automatic backup of the browser's profile\n"
    "Documentation=man:larkspan(1)\n"
    "\n"
    "[Service]\n"
    "Type=oneshot\n"
    "ExecStart=\"/opt/Larkspan 0.9/lark$pan\" \"backup\" \"--scheduled\" "
    "\"--if-browser-closed\" \"--if-older-than\" \"6d23h50m\" \"--keep-last\" \"3\"\n"
    "Environment=\"XDG_DATA_HOME=/home/ann/100%% \\\"data\\\"\"\n"
    "Environment=\"XDG_CONFIG_HOME=/home/ann/.config\"\n"
    "Nice=19\n"
    "IOSchedulingClass=idle\n"
    "# 3: the browser was open, so nothing was done; the next start tries again.\n"
    "SuccessExitStatus=3\n";
const char* const earlier_timer =
    "# Written by \"larkspan schedule\"; \"larkspan schedule off\" removes it.\n"
    "[Unit]\n"
    "Description=Larkspan: automatic backup every hour and after log-in\n"
    "Documentation=man:larkspan(1)\n"
    "\n"
    "[Timer]\n"
    "OnCalendar=hourly\n"
    "Persistent=true\n"
    "OnStartupSec=5min\n"
    "\n"
    "[Install]\n"
    "WantedBy=timers.target\n";

// A service of the same name the user wrote, to run backups their own way.
const char* const users_service =
    "[Unit]\n"
    "Description=My browser backup\n"
    "\n"
    "[Service]\n"
    "Type=oneshot\n"
    "ExecStart=/usr/bin/larkspan backup --scheduled --keep-last 2\n";

TEST_F(SystemdScheduler, WritesAndRemovesOnlyItsOwnUnits) {
    const std::string own_service = systemd_service_unit(
        "/usr/bin/larkspan", {"backup", "--scheduled", "--keep-last", "9"}, {});
    const std::string own_log_out = systemd_log_out_unit(
        "/usr/bin/larkspan", {"backup", "--scheduled", "--at-log-out", "--keep-last", "9"}, {});
    struct Case {
        const char* what;
        std::optional<std::string> service;
        std::optional<std::string> timer;
        bool own;
        std::optional<std::string> log_out = std::nullopt;
    };
    const Case cases[] = {
        {"its own units", own_service, systemd_timer_unit(), true, own_log_out},
        {"a log-out unit the user wrote, beside the program's others", own_service,
         systemd_timer_unit(), false,
         "[Service]\nType=oneshot\nRemainAfterExit=yes\nExecStop=/usr/bin/larkspan backup "
         "--scheduled\n"},
        {"the program's log-out unit changed since", own_service, systemd_timer_unit(), false,
         own_log_out + "TimeoutStopSec=10min\n"},
        {"an earlier version's units", earlier_service, earlier_timer, true},
        {"its own service alone", own_service, std::nullopt, true},
        {"a service the user wrote", users_service, std::nullopt, false},
        {"a service the user wrote, beside the program's timer", users_service,
         systemd_timer_unit(), false},
        {"the program's service changed since", own_service + "CPUQuota=20%\n",
         systemd_timer_unit(), false},
        {"a timer the user wrote", std::nullopt, "[Timer]\nOnCalendar=daily\n", false},
        {"the program's first line over another command",
         systemd_service_unit("/usr/bin/larkspan", {"prune", "--keep-last", "1"}, {}), std::nullopt,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(places.unit_folder);
        fs::create_directories(places.unit_folder);
        for (const auto& [file, text] :
             {std::pair{service(), c.service}, {timer(), c.timer}, {log_out(), c.log_out}}) {
            if (text) {
                test::write_file(file, *text);
            }
        }
        tool.calls.clear();
        if (c.own) {
            ASSERT_EQ(scheduler()->install(run_arguments).via, ScheduleVia::systemd);
            EXPECT_EQ(test::read_file(service()),
                      systemd_service_unit(places.program, run_arguments, places.environment));
            EXPECT_EQ(test::read_file(timer()), systemd_timer_unit());
            scheduler()->remove();
            EXPECT_TRUE(fs::is_empty(places.unit_folder));
            continue;
        }
        for (const bool turning_on : {true, false}) {
            try {
                turning_on ? (void)scheduler()->install(run_arguments) : scheduler()->remove();
                ADD_FAILURE() << "not refused";
            } catch (const ScheduleError& error) {
                const fs::path in_the_way = c.service && c.service != own_service ? service()
                                            : c.timer && c.timer != systemd_timer_unit()
                                                ? timer()
                                                : log_out();
                EXPECT_EQ(std::string(error.what())
                              .rfind(store::utf8(in_the_way) + " stands in the way", 0),
                          0u)
                    << error.what();
                EXPECT_NE(std::string(error.what()).find("left as it was"), std::string::npos);
            }
            EXPECT_EQ(c.service ? std::optional(test::read_file(service())) : std::nullopt,
                      c.service);
            EXPECT_EQ(fs::exists(service()), c.service.has_value());
            EXPECT_EQ(c.timer ? std::optional(test::read_file(timer())) : std::nullopt, c.timer);
            EXPECT_EQ(fs::exists(timer()), c.timer.has_value());
            EXPECT_EQ(c.log_out ? std::optional(test::read_file(log_out())) : std::nullopt,
                      c.log_out);
            EXPECT_TRUE(tool.calls.empty()) << "systemctl never asked";
        }
    }
}

#ifndef _WIN32
TEST_F(SystemdScheduler, ALinkIsNeverTakenForItsOwnUnit) {
    // Such as `systemctl --user link` makes: replacing it would cut the user's link.
    const fs::path elsewhere = temp / "mine" / timer_unit_name;
    test::write_file(elsewhere, systemd_timer_unit());
    fs::create_directories(places.unit_folder);
    fs::create_symlink(elsewhere, timer());
    EXPECT_THROW(scheduler()->install(run_arguments), ScheduleError);
    EXPECT_THROW(scheduler()->remove(), ScheduleError);
    EXPECT_TRUE(fs::is_symlink(timer()));
    EXPECT_FALSE(fs::exists(service()));
    EXPECT_TRUE(tool.calls.empty());
}
#endif

TEST_F(SystemdScheduler, AChangeThatFailsPutsBackWhatStoodBefore) {
    const fs::path timer_being_written =
        timer().native() + fs::path(".new-" + std::to_string(platform::process_id())).native();
    struct Failure {
        const char* what;
        std::vector<platform::ProgramEnd> answers;
        bool blocks_the_timer;
        bool throws;
        bool manager_read_them;  // so it reads what stood again
    };
    const Failure failures[] = {
        {"daemon-reload fails",
         {{1, "Failed to reload daemon: Access denied\n"}},
         false,
         true,
         false},
        {"enabling fails",
         {{0, ""}, {1, "Failed to enable unit: Unit file is masked.\n"}},
         false,
         true,
         true},
        {"no manager answers",
         {{1, "Failed to connect to bus: No medium found\n"}},
         false,
         false,
         false},
        {"the timer cannot be written", {}, true, true, false},
    };
    for (const bool earlier : {false, true}) {
        for (const Failure& f : failures) {
            SCOPED_TRACE(std::string(f.what) + (earlier ? ", over earlier units" : ", over none"));
            fs::remove_all(places.unit_folder);
            fs::create_directories(places.unit_folder);
            if (earlier) {
                test::write_file(service(), earlier_service);
                test::write_file(timer(), earlier_timer);
            }
            if (f.blocks_the_timer) {
                fs::create_directories(timer_being_written / "in the way");
            }
            tool.calls.clear();
            tool.answers.assign(f.answers.begin(), f.answers.end());
            if (f.throws) {
                EXPECT_THROW(scheduler()->install(run_arguments), ScheduleError);
            } else {
                EXPECT_EQ(scheduler()->install(run_arguments).via, ScheduleVia::crontab);
            }
            fs::remove_all(timer_being_written);
            if (earlier) {
                EXPECT_EQ(test::read_file(service()), earlier_service);
                EXPECT_EQ(test::read_file(timer()), earlier_timer);
            } else {
                EXPECT_TRUE(fs::is_empty(places.unit_folder));
            }
            if (f.manager_read_them) {
                EXPECT_EQ(tool.argument_lists().back(),
                          (std::vector<std::string>{"--user", "daemon-reload"}));
            }
        }
    }
}

class TaskScheduler : public ::testing::Test {
  protected:
    test::TempDir temp;
    FakeTool tool;
    TaskPlaces places{"C:\\Windows\\System32\\schtasks.exe", temp.path(),
                      "C:\\Users\\ann\\larkspan.exe", "Larkspan automatic backup - ann",
                      "S-1-5-21-1-2-3-1001"};

    std::unique_ptr<Scheduler> scheduler() { return task_scheduler(places, tool.runner()); }
};

// The definition as schtasks reads it: UTF-16 little-endian after a byte-order mark.
std::string utf16_file(const std::string& xml) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : fs::path(std::u8string(xml.begin(), xml.end())).u16string()) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

TEST_F(TaskScheduler, CreatesTheTaskFromItsDefinitionInAFileThenRemovesTheFile) {
    EXPECT_EQ(scheduler()->install(run_arguments).via, ScheduleVia::task_scheduler);
    ASSERT_EQ(tool.calls.size(), 1u);
    const auto& call = tool.calls[0];
    EXPECT_EQ(call.program, places.schtasks);
    ASSERT_EQ(call.arguments.size(), 6u);
    EXPECT_EQ(call.arguments[0], "/Create");
    EXPECT_EQ(call.arguments[1], "/XML");
    EXPECT_EQ(call.arguments[3], "/TN");
    EXPECT_EQ(call.arguments[4], "Larkspan automatic backup - ann");
    EXPECT_EQ(call.arguments[5], "/F") << "replaces an earlier one";
    EXPECT_EQ(call.file, utf16_file(task_xml(places.program, run_arguments, places.user_sid)));
    EXPECT_TRUE(fs::is_empty(temp.path())) << "the definition's file is gone";

    tool.calls.clear();
    tool.answers = {{0, "SUCCESS: The scheduled task was successfully deleted."}};
    scheduler()->remove();
    EXPECT_EQ(tool.argument_lists(),
              (std::vector<std::vector<std::string>>{
                  {"/Delete", "/TN", "Larkspan automatic backup - ann", "/F"}}));
}

TEST_F(TaskScheduler, ADeleteThatFailsIsFineOnlyWhereTheServiceAnswersWithoutTheTask) {
    places.task_name = "Larkspan automatic backup - Jos\xC3\xA9";
    const platform::ProgramEnd refused{1, "ERROR: Access is denied."};
    const platform::ProgramEnd not_found{1, "ERROR: The system cannot find the file specified."};
    // As schtasks writes to a pipe: in the console's code page, where "é" is one byte.
    const platform::ProgramEnd listed{
        0, "\"\\Larkspan automatic backup - Jos\x82\",\"N/A\",\"Ready\"\r\n"};
    const platform::ProgramEnd found{0, "Larkspan automatic backup - Jos\x82  Ready"};
    const struct {
        const char* what;
        std::vector<platform::ProgramEnd> answers;  // delete, listing, query
        bool fails;
    } cases[] = {
        {"none to remove", {not_found, {0, ""}, not_found}, false},
        {"still there, its name not as it was written", {refused, listed, found}, true},
        {"the service does not answer",
         {refused, {1, "ERROR: The Task Scheduler service is not available."}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tool.calls.clear();
        tool.answers = {c.answers.begin(), c.answers.end()};
        if (c.fails) {
            EXPECT_THROW(scheduler()->remove(), ScheduleError);
        } else {
            EXPECT_NO_THROW(scheduler()->remove());
        }
        ASSERT_GE(tool.calls.size(), 2u);
        EXPECT_EQ(tool.calls[1].arguments,
                  (std::vector<std::string>{"/Query", "/FO", "CSV", "/NH"}));
    }
}

TEST_F(TaskScheduler, InstalledOnlyWhenListedAndEnabled) {
    const std::string xml = task_xml(places.program, run_arguments, places.user_sid);
    std::string disabled = xml;
    const std::string settings_enabled =
        "<AllowStartOnDemand>true</AllowStartOnDemand>\n    "
        "<Enabled>true</Enabled>";
    ASSERT_NE(disabled.find(settings_enabled), std::string::npos);
    disabled.replace(disabled.find(settings_enabled), settings_enabled.size(),
                     "<AllowStartOnDemand>true</AllowStartOnDemand>\n    <Enabled>false</Enabled>");
    // As schtasks may write it to a pipe: UTF-16, a NUL after each of these bytes.
    std::string wide;
    for (const char c : xml) {
        wide += c;
        wide += '\0';
    }
    const struct {
        const char* what;
        platform::ProgramEnd answer;
        std::optional<ScheduleVia> running;
    } cases[] = {
        {"there", {0, xml}, ScheduleVia::task_scheduler},
        {"there, in UTF-16", {0, wide}, ScheduleVia::task_scheduler},
        {"disabled by hand", {0, disabled}, std::nullopt},
        {"gone", {1, "ERROR: The system cannot find the file specified."}, std::nullopt},
        {"success with nothing said is no answer", {0, ""}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tool.calls.clear();
        tool.answers = {c.answer};
        EXPECT_EQ(scheduler()->installed(), c.running);
        ASSERT_EQ(tool.calls.size(), 1u);
        EXPECT_EQ(tool.calls[0].arguments,
                  (std::vector<std::string>{"/Query", "/TN", places.task_name, "/XML"}));
    }
}

TEST_F(TaskScheduler, ARefusalIsAnErrorWithSchtasksWordsAndLeavesNoFile) {
    tool.answers = {{1, "ERROR: Access is denied.\r\n"}};
    try {
        scheduler()->install(run_arguments);
        ADD_FAILURE() << "no error";
    } catch (const ScheduleError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "the Task Scheduler refused the task (exit code 1): ERROR: Access is denied.");
    }
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

#ifdef _WIN32
// Whether the Task Scheduler's service runs: always on Windows, not in a bare Wine prefix.
bool task_service_runs() {
    const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (manager == nullptr) {
        return false;
    }
    const SC_HANDLE service = OpenServiceW(manager, L"Schedule", SERVICE_QUERY_STATUS);
    SERVICE_STATUS status{};
    const bool runs = service != nullptr && QueryServiceStatus(service, &status) &&
                      status.dwCurrentState == SERVICE_RUNNING;
    if (service != nullptr) {
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return runs;
}

// The system's own Task Scheduler through schtasks.exe: it takes the task's definition,
// replaces it, and removes it. (Wine's schtasks lists no tasks, so installed() is not
// asked here.)
TEST(SystemScheduler, RegistersReplacesAndRemovesTheTask) {
    if (!task_service_runs()) {
        GTEST_SKIP() << "the Task Scheduler's service does not run here";
    }
    const auto scheduler = system_scheduler(platform::environment_path, google_chrome());
    EXPECT_NO_THROW(scheduler->remove()) << "none yet";
    const ScheduleSettings settings{ScheduleInterval::daily, {.daily = 7}};
    EXPECT_EQ(scheduler->install(automatic_run_arguments(settings, google_chrome())).via,
              ScheduleVia::task_scheduler);
    EXPECT_EQ(scheduler->install(automatic_run_arguments(settings, google_chrome())).via,
              ScheduleVia::task_scheduler);
    EXPECT_NO_THROW(scheduler->remove());
    EXPECT_NO_THROW(scheduler->remove()) << "gone";
}
#endif

}  // namespace
}  // namespace larkspan
