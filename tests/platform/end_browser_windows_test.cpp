// Windows only: kill_chrome runs the system's taskkill against a process named chrome.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/end_browser.h"
#include "platform/executable_path.h"

namespace larkspan::platform {
namespace {

namespace fs = std::filesystem;

TEST(KillChrome, EndsAProcessNamedChromeExe) {
    const fs::path standin = executable_path().parent_path() / "chrome.exe";
    ASSERT_TRUE(fs::exists(standin)) << standin;
    std::wstring command_line = L"\"" + standin.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(standin.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &process));
    CloseHandle(process.hThread);
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 500), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the stand-in runs until it is ended";

    kill_chrome();

    EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), WAIT_OBJECT_0) << "gone on return";
    TerminateProcess(process.hProcess, 0);
    CloseHandle(process.hProcess);
}

TEST(KillChrome, ReturnsAtOnceWhenNoneRuns) {
    const auto start = std::chrono::steady_clock::now();
    kill_chrome();
    EXPECT_LT(std::chrono::steady_clock::now() - start, browser_exit_wait_limit / 2);
}

}  // namespace
}  // namespace larkspan::platform
