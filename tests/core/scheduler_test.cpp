#include "core/scheduler.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <winsvc.h>
#endif

#include <deque>
#include <string>
#include <vector>

#include "platform/process.h"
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
                         true};

    std::unique_ptr<Scheduler> scheduler() { return systemd_scheduler(places, tool.runner()); }
    fs::path service() const { return places.unit_folder / service_unit_name; }
    fs::path timer() const { return places.unit_folder / timer_unit_name; }
};

TEST_F(SystemdScheduler, WritesTheUnitsThenReloadsAndEnablesTheTimer) {
    const ScheduleInstall result = scheduler()->install(run_arguments);
    EXPECT_EQ(result.via, ScheduleVia::systemd);
    EXPECT_EQ(test::read_file(service()),
              systemd_service_unit(places.program, run_arguments, places.environment));
    EXPECT_EQ(test::read_file(timer()), systemd_timer_unit());
    EXPECT_EQ(tool.argument_lists(), (std::vector<std::vector<std::string>>{
                                         {"--user", "daemon-reload"},
                                         {"--user", "enable", "--now", "larkspan-backup.timer"}}));
    EXPECT_EQ(tool.calls[0].program, "/usr/bin/systemctl");

    tool.calls.clear();
    EXPECT_TRUE(scheduler()->installed());
    tool.answers.push_back({1, "disabled\n"});
    EXPECT_FALSE(scheduler()->installed());
    EXPECT_EQ(tool.calls[0].arguments, (std::vector<std::string>{"--user", "is-enabled", "--quiet",
                                                                 "larkspan-backup.timer"}));

    tool.calls.clear();
    scheduler()->remove();
    EXPECT_FALSE(fs::exists(service()));
    EXPECT_FALSE(fs::exists(timer()));
    EXPECT_EQ(tool.argument_lists(), (std::vector<std::vector<std::string>>{
                                         {"--user", "disable", "--now", "larkspan-backup.timer"},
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
        EXPECT_FALSE(scheduler()->installed());
    }
}

TEST_F(SystemdScheduler, ARefusalIsAnErrorWithSystemctlsWords) {
    tool.answers = {{0, ""}, {1, "Failed to enable unit: Unit file is masked.\n"}};
    try {
        scheduler()->install(run_arguments);
        ADD_FAILURE() << "no error";
    } catch (const ScheduleError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "systemctl --user enable --now larkspan-backup.timer failed (exit code 1): "
                  "Failed to enable unit: Unit file is masked.");
    }
    // A unit folder that cannot be made: a file stands where it goes.
    test::write_file(temp / "blocked", "not a folder");
    places.unit_folder = temp / "blocked" / "user";
    EXPECT_THROW(scheduler()->install(run_arguments), ScheduleError);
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

TEST_F(TaskScheduler, InstalledOnlyWhenListed) {
    tool.answers = {{0, "TaskName  Status\nLarkspan automatic backup - ann  Ready"},
                    {1, "ERROR: The system cannot find the file specified."},
                    {0, ""}};
    EXPECT_TRUE(scheduler()->installed());
    EXPECT_FALSE(scheduler()->installed());
    EXPECT_FALSE(scheduler()->installed()) << "success with nothing said is no answer";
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

TEST(InstallText, SaysWhatWasDoneOrWhatToDo) {
    const ScheduleRecord record{{ScheduleInterval::daily, {}}, ScheduleVia::systemd, {}};
    EXPECT_EQ(install_text({ScheduleVia::systemd, {}}, record), schedule_status_text(record));
    const std::string text = install_text({ScheduleVia::crontab, "@hourly 'x'"}, record);
    EXPECT_NE(text.find("No user service manager runs here"), std::string::npos);
    EXPECT_NE(text.find("\n\n@hourly 'x'\n\n"), std::string::npos);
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
    const auto scheduler = system_scheduler(platform::environment_path);
    EXPECT_NO_THROW(scheduler->remove()) << "none yet";
    const ScheduleSettings settings{ScheduleInterval::daily, {.daily = 7}};
    EXPECT_EQ(scheduler->install(automatic_run_arguments(settings)).via,
              ScheduleVia::task_scheduler);
    EXPECT_EQ(scheduler->install(automatic_run_arguments(settings)).via,
              ScheduleVia::task_scheduler);
    EXPECT_NO_THROW(scheduler->remove());
    EXPECT_NO_THROW(scheduler->remove()) << "gone";
}
#endif

}  // namespace
}  // namespace larkspan
