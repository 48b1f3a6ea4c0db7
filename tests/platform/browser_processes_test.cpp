// One browser's processes ended, gently first, among stand-ins for several browsers, each
// a copy of browser_standin named and placed as that browser's program is.
#include "platform/browser_processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/program.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

namespace larkspan::platform {
namespace {

namespace fs = std::filesystem;
using test::ProgramCall;
using test::RunningProgram;

#ifdef _WIN32
constexpr const char* exe = ".exe";
#else
constexpr const char* exe = "";
#endif

// The stand-in copied to `folder` as the program `name`.
fs::path standin_named(const fs::path& folder, const std::string& name) {
    fs::create_directories(folder);
    const fs::path program = folder / (name + exe);
    fs::copy_file(test::program_beside_tests(std::string("browser_standin") + exe), program,
                  fs::copy_options::overwrite_existing);
    return program;
}

// The processes that run the program `name` from `folder`.
BrowserIdentity in_folder(const std::string& name, const fs::path& folder) {
    return {{name + exe}, [folder](const ProcessImage& process) {
                std::error_code error;
                return fs::equivalent(process.image.parent_path(), folder, error);
            }};
}

bool wait_until(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// A line of a stand-in's record ("arg", "cwd", ...), each value in turn.
std::vector<std::string> recorded(const fs::path& file, const std::string& key) {
    std::vector<std::string> values;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + " ", 0) == 0) {
            values.push_back(line.substr(key.size() + 1));
        }
    }
    return values;
}

TEST(EndBrowser, EndsTheBrowsersOwnProcessesAndLeavesEveryOther) {
    const test::TempDir temp;
    // Stable and Beta run the same program name from their own folders; Edge's WebView2 is
    // a program of its own beside Edge.
    const fs::path stable = temp / "Google" / "Chrome" / "Application";
    const fs::path beta = temp / "Google" / "Chrome Beta" / "Application";
    const fs::path edge = temp / "Microsoft" / "Edge" / "Application";
    const fs::path webview = temp / "Microsoft" / "EdgeWebView" / "Application";
    struct Browser {
        std::string name;
        fs::path folder;
        std::vector<std::string> arguments;
    };
    const Browser browsers[] = {
        {"chrome", stable, {"--child", "--user-data-dir=stable"}},
        {"chrome", beta, {}},
        {"msedge", edge, {}},
        {"msedgewebview2", webview, {}},
        {"chromium", temp / "Chromium", {}},
        {"brave", temp / "Brave", {}},
    };
    std::vector<std::unique_ptr<RunningProgram>> running;
    for (const Browser& browser : browsers) {
        // Its record says it answers a request to close; its arguments stay its own.
        const fs::path ready = browser.folder / "ready";
        running.push_back(std::make_unique<RunningProgram>(
            ProgramCall{standin_named(browser.folder, browser.name),
                        browser.arguments,
                        {{"BROWSER_STANDIN_RECORD", ready.string()}},
                        {}}));
        ASSERT_TRUE(wait_until([&] { return fs::exists(ready); })) << browser.name;
    }

    const BrowserEnd stable_end = end_browser(in_folder("chrome", stable));
    EXPECT_TRUE(stable_end.ran);
    EXPECT_FALSE(stable_end.forced) << "it closed when asked";
    EXPECT_FALSE(browser_running(in_folder("chrome", stable)))
        << "its main process and the renderer it started, gone on return";
    ASSERT_EQ(stable_end.main_processes.size(), 1u) << "the renderer is not a main process";
    std::error_code error;
    EXPECT_TRUE(fs::equivalent(stable_end.main_processes[0].launch.program,
                               stable / (std::string("chrome") + exe), error));
#ifndef _WIN32
    EXPECT_EQ(stable_end.main_processes[0].launch.arguments,
              (std::vector<std::string>{"--child", "--user-data-dir=stable"}));
#endif
    for (const Browser& browser : browsers) {
        if (browser.folder != stable) {
            EXPECT_TRUE(browser_running(in_folder(browser.name, browser.folder))) << browser.name;
        }
    }

    EXPECT_TRUE(end_browser(in_folder("msedge", edge)).ran);
    EXPECT_FALSE(browser_running(in_folder("msedge", edge)));
    EXPECT_TRUE(browser_running(in_folder("msedgewebview2", webview)))
        << "WebView2 shows other programs' windows: never Edge's to end";
    EXPECT_TRUE(browser_running(in_folder("chrome", beta)));
}

TEST(EndBrowser, ClosesGentlyWhereItCanAndByForceWhereItMust) {
    struct Case {
        const char* on_close;
        std::chrono::milliseconds close_wait;
        bool forced;
    };
    const Case cases[] = {
        {"exit", browser_close_wait_limit, false},
        {"slow", browser_close_wait_limit, false},  // takes two seconds: waited for
        {"ignore", std::chrono::milliseconds(1500), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on_close);
        const test::TempDir temp;
        const fs::path folder = temp / "Chromium";
        const fs::path marker = temp / "started";
        RunningProgram standin(
            ProgramCall{standin_named(folder, "chromium"),
                        {std::string("--on-close=") + c.on_close, "--record=" + marker.string()},
                        {},
                        {}});
        ASSERT_TRUE(wait_until([&] { return fs::exists(marker); }));
        const BrowserEnd end = end_browser(in_folder("chromium", folder), c.close_wait);
        EXPECT_TRUE(end.ran);
        EXPECT_EQ(end.forced, c.forced);
        EXPECT_FALSE(browser_running(in_folder("chromium", folder))) << "gone on return";
        const int code = standin.wait().exit_code;
#ifdef _WIN32
        EXPECT_EQ(code, c.forced ? 1 : 0) << "ended by force only when it would not close";
#else
        EXPECT_EQ(code, c.forced ? -SIGKILL : std::string(c.on_close) == "exit" ? -SIGTERM : 0);
#endif
    }
}

TEST(EndBrowser, ReturnsAtOnceWhenNoneRuns) {
    const test::TempDir temp;
    const BrowserEnd end = end_browser(in_folder("brave", temp.path()));
    EXPECT_FALSE(end.ran);
    EXPECT_TRUE(end.main_processes.empty());
}

TEST(StartDetached, StartsTheProgramAsToldAndLeavesItOnItsOwn) {
    const test::TempDir temp;
    const fs::path folder = temp / "Brave";
    const fs::path program = standin_named(folder, "brave");
    const fs::path work = temp / u8"Work d\u00efr";
    fs::create_directories(work);
    const fs::path record = temp / "record";
    Launch launch;
    launch.program = program;
    launch.arguments = {"--record=" + record.string(), "two words", "--on-close=slow"};
    launch.working_folder = work;
#ifndef _WIN32
    launch.name = "brave-as-named";
    launch.environment = std::vector<std::string>{"STANDIN_NOTE=kept", "LANG=C"};
    // Blocked and ignored here, as a program that watches for its own signals has them: the
    // program started must answer them as it would on its own.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &term, &before);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGHUP, &ignore, &previous);
#endif
    start_detached(launch);
    ASSERT_TRUE(wait_until([&] { return fs::exists(record); }));
    const auto arguments = recorded(record, "arg");
    ASSERT_EQ(arguments.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(arguments.begin() + 1, arguments.end()), launch.arguments);
    const std::string cwd = recorded(record, "cwd").at(0);
    std::error_code error;
    EXPECT_TRUE(fs::equivalent(fs::path(std::u8string(cwd.begin(), cwd.end())), work, error));
#ifdef _WIN32
    EXPECT_EQ(recorded(record, "stdout"), std::vector<std::string>{"none"});
#else
    EXPECT_EQ(arguments[0], "brave-as-named");
    EXPECT_EQ(recorded(record, "env"), *launch.environment) << "its own environment, whole";
    EXPECT_EQ(recorded(record, "stdout"), std::vector<std::string>{"/dev/null"});
    const std::string pid = recorded(record, "pid").at(0);
    EXPECT_NE(recorded(record, "sid").at(0), std::to_string(getsid(0))) << "not in our session";
    EXPECT_NE(recorded(record, "ppid").at(0), std::to_string(getpid())) << "not our child";
    EXPECT_EQ(kill(static_cast<pid_t>(std::stol(pid)), SIGHUP), 0);
    EXPECT_TRUE(wait_until([&] { return !browser_running(in_folder("brave", folder)); }))
        << "ended by a signal this program ignored";
    start_detached(launch);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGHUP, &previous, nullptr);
    ASSERT_TRUE(wait_until([&] { return browser_running(in_folder("brave", folder)); }));
#endif
    const BrowserEnd end = end_browser(in_folder("brave", folder));
    EXPECT_TRUE(end.ran);
    EXPECT_FALSE(end.forced) << "it answers the request to close, though ours was blocked";

    launch.program = temp / "missing";
    EXPECT_THROW(start_detached(launch), std::system_error);
}

}  // namespace
}  // namespace larkspan::platform
