// Linux only: the stand-in for taskkill, against real processes.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/end_browser.h"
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

TEST(KillChrome, ReturnsAtOnceWhenNoneRuns) {
    const auto start = std::chrono::steady_clock::now();
    kill_chrome();
    EXPECT_LT(std::chrono::steady_clock::now() - start, browser_exit_wait_limit / 2)
        << "nothing to wait for";
}

}  // namespace
}  // namespace larkspan::platform
