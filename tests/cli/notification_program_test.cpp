// A scheduled run of the real program that finds the browser open and a backup due asks
// through the desktop's notification service, here a stand-in on a private session bus:
// "Back up now" ends a stand-in browser gently, backs up and starts it again; "Later" holds
// the question off; with no service it is written down for the window; a failure is told
// once.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/browser_processes.h"
#include "store/text/utc_text.h"
#include "support/made_backup.h"
#include "support/program_run.h"
#include "support/sweep_trees.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// A file that does not exist gives an empty list, so the tests can read a record or log that
// nothing has written yet.
std::vector<std::string> lines_of(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// SetUp makes a backup that is due and starts a private bus; a test then adds the notification
// service and the browser it needs. scheduled_run starts the real program against them, and the
// results are read from the service's record, the log and the notices file, all below temp.
class NotificationProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
#ifndef LARKSPAN_PROGRAM
        GTEST_SKIP() << "the program is not built here";
#endif
        // The bus is a real dbus-daemon, so a machine without it skips these tests and does not
        // fail them.
        if (!fs::exists("/usr/bin/dbus-daemon")) {
            GTEST_SKIP() << "dbus-daemon is not installed (make deps)";
        }
        write_file(data / "Local State", "{}");
        write_file(data / "Default" / "Bookmarks", "bookmarks");
        // The newest backup three days old, a daily schedule on for ten days.
        back_up_at(data, root, time_point_cast<seconds>(system_clock::now() - hours{72}));
        // This folder must match XDG_CONFIG_HOME in scheduled_run, or the program would not find
        // the schedule. The backup made above is 72 hours old, well past the 23h50m limit given
        // there, so every run finds one due.
        write_file(temp / "config" / "larkspan" / "schedule.txt",
                   "interval=daily\nvia=systemd\nsince=" +
                       store::utc_text(system_clock::now() - hours{240}) + "\n");
        // A session bus of the test's own.
        bus_.emplace(ProgramCall{"/usr/bin/dbus-daemon",
                                 {"--session", "--nofork",
                                  "--address=unix:path=" + text(temp / "bus"), "--print-address=2"},
                                 {},
                                 {}});
        // The daemon prints its address to descriptor 2, the error output that is watched here.
        // --nofork keeps it as the process that bus_ started. A failure is recorded but does not
        // stop SetUp.
        if (!bus_->wait_for_err("unix:path=", seconds{10})) {
            ADD_FAILURE() << "the session bus did not start";
        }
    }

    void TearDown() override {
        // A reopened browser was started by the program under test and is not the process browser_
        // started, so it is looked up through chrome() and ended here.
        platform::end_browser(chrome(), seconds{5});
    }

    static std::string text(const fs::path& path) {
        // u8string gives char8_t text in C++20, so the bytes are copied one by one into a plain
        // string.
        const std::u8string bytes = path.u8string();
        return std::string(bytes.begin(), bytes.end());
    }

    std::string address() const {
        return "unix:path=" + text(temp / "bus");
    }

    // The stand-in notification service on the bus, answering as `options` say.
    void serve(std::vector<std::string> options) {
        // The record path is added for every service, so the tests can read in notified what was
        // shown and taken down. Calling serve again replaces the earlier service.
        options.push_back("--record=" + text(notified));
        service_.emplace(ProgramCall{program_beside_tests("notification_standin"),
                                     options,
                                     {{"DBUS_SESSION_BUS_ADDRESS", address()}},
                                     {}});
        // Waiting for "ready" keeps the program from looking for the service before it is there. A
        // failed ASSERT leaves only this function, which is why the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(service_->wait_for_err("ready", seconds{10}));
    }

    static platform::BrowserIdentity chrome() {
        return {{"chrome"}, [](const platform::ProcessImage&) { return true; }};
    }

    // A stand-in browser, running from a folder of its own as a portable Chrome does.
    void open_browser() {
        browser_.emplace(ProgramCall{program_beside_tests("chrome"),
                                     {"--on-close=exit", "--record=" + text(browser_record)},
                                     {},
                                     {}});
        for (int i = 0; i < 500 && !fs::exists(browser_record); ++i) {
            std::this_thread::sleep_for(milliseconds(10));
        }
        ASSERT_TRUE(platform::browser_running(chrome()));
    }

    // Takes the number after "pid " in the record, so "pid 4711" gives "4711". With no such line,
    // or no file, the result is empty.
    std::string browser_pid() const {
        for (const auto& line : lines_of(browser_record)) {
            if (line.rfind("pid ", 0) == 0) {
                return line.substr(4);
            }
        }
        return {};
    }

    ProgramEnd scheduled_run() const {
        ProgramCall call;
#ifdef LARKSPAN_PROGRAM
        call.program = program_beside_tests(LARKSPAN_PROGRAM);
#endif
        call.arguments = {"backup",
                          "--scheduled",
                          "--if-browser-closed",
                          "--if-older-than",
                          "23h50m",
                          "--browser",
                          "chrome",
                          "--data-folder",
                          text(data),
                          "--backup-root=" + text(root)};
        // Configuration, data and state all go below temp, so a run neither reads nor changes the
        // user's own files. The state folder lasts between runs of one test, which lets a second
        // run know what the first one did.
        call.environment = {
            {"XDG_CONFIG_HOME", text(temp / "config")},
            {"XDG_DATA_HOME", text(temp / "share")},
            {"XDG_STATE_HOME", text(temp / "state")},
            {"DBUS_SESSION_BUS_ADDRESS", address()},
            {"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt},
        };
        return run_program(call);
    }

    std::vector<std::string> log() const {
        return lines_of(temp / "state" / "larkspan" / "larkspan.log");
    }
    std::string notices() const {
        std::ifstream in(temp / "state" / "larkspan" / "notices.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDir temp;
    const fs::path data = temp / "Portable" / "User Data";
    const fs::path root = temp / "Backups";
    const fs::path notified = temp / "notified.txt";
    const fs::path browser_record = temp / "browser.txt";

  private:
    // Members are destroyed in reverse order: the browser and the service go before the bus they
    // may use, and temp, declared first, goes last. They are optional because a test may skip in
    // SetUp or need no service or browser.
    std::optional<RunningProgram> bus_;
    std::optional<RunningProgram> service_;
    std::optional<RunningProgram> browser_;
};

TEST_F(NotificationProgramTest, BackUpNowClosesTheBrowserGentlyBacksUpAndReopensIt) {
    ASSERT_NO_FATAL_FAILURE(serve({"--answer=backup-now"}));
    ASSERT_NO_FATAL_FAILURE(open_browser());
    const std::string before = browser_pid();
    // With the first record gone, a record that appears later belongs to the browser started
    // again, and its pid can be compared with the one kept above.
    fs::remove(browser_record);

    const ProgramEnd end = scheduled_run();
    EXPECT_EQ(end.exit_code, 0) << end.err;
    EXPECT_EQ(names_in(root).size(), 2u) << "a new backup beside the old one";
    const auto asked = lines_of(notified);
    // One line for showing the question and one for taking it down. The fields of the first are
    // separated by tabs and end with the buttons, each as its action and its label.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0],
              "notify\tLarkspan\tA backup of Chrome is due\tA backup of Chrome is due (last one "
              "3 days ago). Back up now? Chrome will close for a few seconds and reopen with "
              "your tabs.\tbackup-now=Back up now\tlater=Later");
    EXPECT_EQ(asked[1], "close 1") << "answered, it is taken down";
    // Asked to close, it exited at once; started again as it ran, with its own arguments.
    for (int i = 0; i < 500 && !fs::exists(browser_record); ++i) {
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_TRUE(platform::browser_running(chrome())) << "reopened";
    EXPECT_NE(browser_pid(), before);
    EXPECT_FALSE(browser_pid().empty());
    const auto runs = log();
    // One run writes two entries: the first for the open browser and the answer, the second for
    // the backup that followed.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(contains(runs[0], "browser-open") &&
                contains(runs[0], "A backup was due: asked, \"Back up now\""))
        << runs[0];
    EXPECT_TRUE(contains(runs[1], "\tbacked-up\t")) << runs[1];
}

TEST_F(NotificationProgramTest, LaterHoldsTheQuestionOffAndNothingIsClosed) {
    ASSERT_NO_FATAL_FAILURE(serve({"--answer=later"}));
    ASSERT_NO_FATAL_FAILURE(open_browser());
    const std::string before = browser_pid();
    const ProgramEnd end = scheduled_run();
    // Exit code 3 stands for a run that made no backup because the browser was open; the single
    // name in root confirms it.
    EXPECT_EQ(end.exit_code, 3) << end.err;
    EXPECT_EQ(names_in(root).size(), 1u);
    EXPECT_EQ(browser_pid(), before) << "nothing was ended";
    EXPECT_TRUE(contains(notices(), "later=")) << notices();
    EXPECT_EQ(lines_of(notified).size(), 2u) << "shown, and taken down once answered";
    // The next hour's run asks nothing.
    EXPECT_EQ(scheduled_run().exit_code, 3);
    // Still the two lines of the first run. The second run found the "later=" entry in the notices
    // file and kept quiet.
    EXPECT_EQ(lines_of(notified).size(), 2u);
    const auto runs = log();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(contains(runs[0], "asked, \"Later\"")) << runs[0];
    EXPECT_FALSE(contains(runs[1], "asked")) << runs[1];
}

TEST_F(NotificationProgramTest, WithoutANotificationServiceTheRunWritesItDown) {
    struct Case {
        const char* what;
        std::vector<std::string> service;  // none: no service on the bus
        const char* why;
    };
    // The case without a service has to come first: a service started by serve stays on the bus
    // for the rest of the test, and an empty list does not stop it.
    const Case cases[] = {
        {"no service on the bus", {}, "no notification service answers"},
        {"a service that shows no buttons", {"--no-actions"}, "shows no buttons"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Log and notices start empty for each case, or the second one would find two entries in
        // the log and the reason of the first.
        fs::remove_all(temp / "state");
        if (!c.service.empty()) {
            ASSERT_NO_FATAL_FAILURE(serve(c.service));
        }
        ASSERT_NO_FATAL_FAILURE(open_browser());
        EXPECT_EQ(scheduled_run().exit_code, 3);
        EXPECT_TRUE(contains(notices(), "unshown=")) << notices();
        EXPECT_TRUE(contains(notices(), c.why)) << notices();
        const auto runs = log();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_TRUE(contains(runs[0], "no notification could be shown")) << runs[0];
        // The record lies outside the state folder and is not removed between cases, so this
        // covers both. A service without buttons is not even asked to show the text, since nobody
        // could answer it.
        EXPECT_FALSE(fs::exists(notified)) << "nothing was shown";
    }
}

TEST_F(NotificationProgramTest, AFailedRunIsToldOncePerFailure) {
    ASSERT_NO_FATAL_FAILURE(serve({"--answer=none"}));
    // No browser is opened in this test, so the run goes straight to the backup and does not ask
    // first.
    clear(data);  // no data folder: the backup fails
    EXPECT_EQ(scheduled_run().exit_code, 1);
    EXPECT_EQ(scheduled_run().exit_code, 1);
    const auto told = lines_of(notified);
    // Both runs failed for the same reason, and the second found that it had been told already.
    // The service never answers, so no "close" line follows.
    ASSERT_EQ(told.size(), 1u) << "once, not at every run";
    EXPECT_TRUE(contains(told[0], "notify\tLarkspan\tThe automatic backup of Chrome failed\t"))
        << told[0];
    EXPECT_TRUE(contains(told[0], "Portable")) << "the reason names the folder: " << told[0];
}

}  // namespace
}  // namespace larkspan::test
