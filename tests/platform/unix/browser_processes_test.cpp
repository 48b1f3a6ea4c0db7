// Linux only: the stand-in for taskkill, against real processes.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/browser_processes.h"
#include "support/temp_dir.h"

extern char** environ;

namespace larkspan::platform {
namespace {

namespace fs = std::filesystem;

// A copy of `sleep` under another name: the kernel names the process after its file.
pid_t start_named(const fs::path& folder, const char* name) {
    const fs::path program = folder / name;
    fs::copy_file("/bin/sleep", program);
    fs::permissions(program, fs::perms::owner_all);
    const std::string path = program.string();
    char seconds[] = "60";
    char* const argv[] = {const_cast<char*>(path.c_str()), seconds, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    return pid;
}

// Waits until the child has finished exec and carries `name`.
bool wait_named(pid_t pid, const std::string& name) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string current;
        std::getline(comm, current);
        if (current == name) {
            return true;
        }
        usleep(10'000);
    }
    return false;
}

bool runs(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

TEST(KillChrome, EndsProcessesNamedChromeAndNoOthers) {
    const test::TempDir temp;
    const pid_t browser = start_named(temp.path(), "chrome");
    const pid_t lookalike = start_named(temp.path(), "chrome_helper");
    const pid_t other = start_named(temp.path(), "chromium");
    ASSERT_GT(browser, 0);
    ASSERT_GT(lookalike, 0);
    ASSERT_GT(other, 0);
    ASSERT_TRUE(wait_named(browser, "chrome"));
    ASSERT_TRUE(wait_named(lookalike, "chrome_helper"));
    ASSERT_TRUE(wait_named(other, "chromium"));

    kill_chrome();

    int status = 0;
    ASSERT_EQ(waitpid(browser, &status, WNOHANG), browser) << "the browser is gone on return";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(runs(lookalike));
    EXPECT_TRUE(runs(other));
    for (const pid_t pid : {lookalike, other}) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

// The state letter of /proc/PID/stat: 'Z' once exited and not yet reaped.
char state_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto name_end = line.rfind(')');
    return name_end == std::string::npos || name_end + 2 >= line.size() ? '?' : line[name_end + 2];
}

TEST(BrowserRunning, SeesTheBrowserOnlyWhileItRunsAndEndsNothing) {
    const test::TempDir temp;
    const pid_t lookalike = start_named(temp.path(), "chrome_helper");
    ASSERT_GT(lookalike, 0);
    ASSERT_TRUE(wait_named(lookalike, "chrome_helper"));
    EXPECT_FALSE(browser_running()) << "another name is no browser";

    const pid_t browser = start_named(temp.path(), "chrome");
    ASSERT_GT(browser, 0);
    ASSERT_TRUE(wait_named(browser, "chrome"));
    EXPECT_TRUE(browser_running());
    EXPECT_TRUE(runs(browser)) << "looking ends nothing";

    // Exited but not reaped yet: it holds no files, so it does not count.
    kill(browser, SIGKILL);
    for (int i = 0; i < 500 && state_of(browser) != 'Z'; ++i) {
        usleep(10'000);
    }
    ASSERT_EQ(state_of(browser), 'Z');
    EXPECT_FALSE(browser_running());

    int status = 0;
    waitpid(browser, &status, 0);
    kill(lookalike, SIGKILL);
    waitpid(lookalike, &status, 0);
}

TEST(KillChrome, ReturnsAtOnceWhenNoneRuns) {
    const auto start = std::chrono::steady_clock::now();
    kill_chrome();
    EXPECT_LT(std::chrono::steady_clock::now() - start, browser_exit_wait_limit / 2)
        << "nothing to wait for";
}

}  // namespace
}  // namespace larkspan::platform
