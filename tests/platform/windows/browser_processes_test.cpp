// Windows only: kill_chrome runs the system's taskkill against a process named chrome.exe,
// and waits only for such processes of this user.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/browser_processes.h"
#include "platform/process.h"
#include "platform/windows/process_owner.h"

namespace larkspan::platform {
namespace {

namespace fs = std::filesystem;

// The stand-in browser beside the test program, running until it is ended; ended and
// released when the object goes.
class StandIn {
  public:
    StandIn() {
        const fs::path program = executable_path().parent_path() / "chrome.exe";
        std::wstring command_line = L"\"" + program.wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        started_ = CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                                  nullptr, nullptr, &startup, &process_);
        if (started_) {
            CloseHandle(process_.hThread);
        }
    }
    ~StandIn() {
        if (started_) {
            TerminateProcess(process_.hProcess, 0);
            WaitForSingleObject(process_.hProcess, 5000);
            CloseHandle(process_.hProcess);
        }
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    bool started() const { return started_; }
    // Whether it is still running after `milliseconds`.
    bool running(DWORD milliseconds = 0) const {
        return WaitForSingleObject(process_.hProcess, milliseconds) == WAIT_TIMEOUT;
    }
    DWORD id() const { return process_.dwProcessId; }

  private:
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

bool contains(const std::vector<DWORD>& ids, DWORD id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(KillChrome, EndsAProcessNamedChromeExe) {
    const StandIn standin;
    ASSERT_TRUE(standin.started());
    ASSERT_TRUE(standin.running(500)) << "the stand-in runs until it is ended";

    kill_chrome();

    EXPECT_FALSE(standin.running()) << "gone on return";
}

TEST(KillChrome, ReturnsAtOnceWhenNoneRuns) {
    const auto start = std::chrono::steady_clock::now();
    kill_chrome();
    EXPECT_LT(std::chrono::steady_clock::now() - start, browser_exit_wait_limit / 2);
}

TEST(BrowserRunning, SeesTheBrowserOnlyWhileItRunsAndEndsNothing) {
    EXPECT_FALSE(browser_running());
    {
        const StandIn standin;
        ASSERT_TRUE(standin.started());
        EXPECT_TRUE(browser_running());
        EXPECT_TRUE(standin.running(200)) << "looking ends nothing";
    }
    EXPECT_FALSE(browser_running()) << "the stand-in has ended";
}

TEST(BrowserProcesses, OursAreFoundAndOthersLeftOut) {
    const StandIn standin;
    ASSERT_TRUE(standin.started());

    EXPECT_TRUE(runs_as_current_user(GetCurrentProcessId()));
    EXPECT_TRUE(runs_as_current_user(standin.id()));
    EXPECT_TRUE(contains(processes_named(L"chrome.exe", runs_as_current_user), standin.id()));
    EXPECT_TRUE(contains(processes_named(L"CHROME.EXE", runs_as_current_user), standin.id()))
        << "image names compare without case";
    EXPECT_FALSE(contains(processes_named(L"chrome", runs_as_current_user), standin.id()));
    // Whatever the owner check turns down is not waited for.
    EXPECT_FALSE(
        contains(processes_named(L"chrome.exe", [&](DWORD id) { return id != standin.id(); }),
                 standin.id()));
}

TEST(BrowserProcesses, OneThatCannotBeOpenedIsNotOurs) {
    // The idle process, which nobody may open, and an id no process has.
    for (const DWORD id : {DWORD{0}, DWORD{0xFFFFFFF0}}) {
        EXPECT_FALSE(runs_as_current_user(id)) << id;
    }
}

}  // namespace
}  // namespace larkspan::platform
