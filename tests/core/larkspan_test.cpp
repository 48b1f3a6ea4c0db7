#include "core/schedule_file.h"
#include "store/fs/native_file_system.h"
#include "store/settings/run_log.h"
#include "store/text/path_text.h"
#include "support/comma_locale.h"
#include "support/core_fixture.h"
#include "support/test_machine.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Kind = FakeDialogs::Kind;
using Rows = std::vector<std::string>;

using StartUpTest = CoreTest;

TEST_F(StartUpTest, ShowsTheStartingValues) {
    start();
    EXPECT_EQ(view.status, "Ready.");
    EXPECT_EQ(view.progress, 0);
    EXPECT_EQ(view.path, backup_root.string());
    EXPECT_TRUE(view.all_enabled(true));
    EXPECT_FALSE(app->busy());
    EXPECT_EQ(app->data_folder(), data_folder);
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(StartUpTest, StoppedAutomaticBackupsAreSaidOncePerFailure) {
    const auto now =
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    save_schedule(
        store::native_file_system(), schedule_file,
        {{ScheduleInterval::daily, {}}, ScheduleVia::systemd, now - std::chrono::hours(48)});
    store::RunRecord failed;
    failed.time = now - std::chrono::hours(1);
    failed.outcome = store::RunOutcome::failed;
    failed.message = "the disk went away";
    store::append_run(store::native_file_system(), run_log, failed);
    for (int start_number = 1; start_number <= 2; ++start_number) {
        SCOPED_TRACE(start_number);
        dialogs = FakeDialogs();
        start();
        settle();
        const auto warnings = dialogs.of_kind(Kind::warning);
        if (start_number == 1) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].text.find("the disk went away"), std::string::npos)
                << warnings[0].text;
            EXPECT_NE(warnings[0].text.find(store::utf8(run_log)), std::string::npos)
                << "where to read more";
        } else {
            EXPECT_TRUE(warnings.empty()) << "not at every start";
        }
        stop();
    }
}

TEST_F(StartUpTest, AWeeklyBackupIsStillSeenAfterTwoWeeksOfHourlyTries) {
    // The scheduler tries every hour: three weeks are hundreds of lines of the log.
    const auto now =
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    save_schedule(
        store::native_file_system(), schedule_file,
        {{ScheduleInterval::weekly, {}}, ScheduleVia::systemd, now - std::chrono::days(60)});
    store::RunRecord backed_up;
    backed_up.time = now - std::chrono::days(16);
    backed_up.outcome = store::RunOutcome::backed_up;
    backed_up.backup = "Chrome_2025-01-01_00-00-00";
    store::append_run(store::native_file_system(), run_log, backed_up);
    for (int hours = 15 * 24; hours > 0; --hours) {
        store::RunRecord browser_open;
        browser_open.time = now - std::chrono::hours(hours);
        browser_open.outcome = store::RunOutcome::browser_open;
        store::append_run(store::native_file_system(), run_log, browser_open);
    }
    start();
    settle();
    EXPECT_TRUE(dialogs.of_kind(Kind::warning).empty())
        << "the last backup is 16 days old, under three weeks";
}

TEST_F(StartUpTest, ASavedLocationThatIsNoTextIsSaidAndTheDefaultUsed) {
    write_file(location_file, std::string("\x7f"
                                          "ELF\x02\x01\x01\0\0\0\xff\xfe",
                                          12));
    start();
    EXPECT_EQ(app->backup_root(), default_root);
    EXPECT_EQ(view.path, default_root.string());
    const auto errors = wait_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Error");
    EXPECT_TRUE(
        errors[0].text.rfind(
            "Could not use the saved backup location:\n\n" + store::utf8(location_file), 0) == 0)
        << errors[0].text;
    EXPECT_NE(errors[0].text.find("it is not text"), std::string::npos) << errors[0].text;
}

TEST_F(StartUpTest, RowsShowNameAndSizeNewestFirstInAnyLocale) {
    write_file(backup_root / "Chrome_2025-01-31_08-05-09" / "a", std::string(1536, 'a'));
    write_file(backup_root / "Chrome_2024-06-01_10-00-00" / "Default" / "b",
               std::string(3 * 1024 * 1024 / 2, 'b'));
    fs::create_directories(backup_root / "Chrome_2025-02-01_00-00-00");
    write_file(backup_root / "not a backup.txt", "x");
    const CommaDecimalLocale locale;
    ASSERT_TRUE(locale.ok());
    start();
    EXPECT_EQ(rows(),
              (Rows{"Chrome_2025-02-01_00-00-00 [0.0 B]", "Chrome_2025-01-31_08-05-09 [1.5 KB]",
                    "Chrome_2024-06-01_10-00-00 [1.5 MB]"}));
}

TEST_F(StartUpTest, FirstRunCreatesTheDefaultRoot) {
    fs::remove(location_file);
    start();
    EXPECT_TRUE(fs::is_directory(default_root));
    EXPECT_EQ(app->backup_root(), default_root);
    EXPECT_EQ(view.path, default_root.string());
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(fs::exists(location_file)) << "nothing is saved at start-up";
}

TEST_F(StartUpTest, SavedRootIsCreatedWhenMissing) {
    start();
    EXPECT_TRUE(fs::is_directory(backup_root));
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(StartUpTest, UnusableRootStillStartsAndSaysWhy) {
    struct Case {
        const char* what;
        fs::path root;     // as saved; empty: no location file
        fs::path blocker;  // a plain file that makes it unusable
    };
    const Case cases[] = {
        {"saved root is a plain file", temp / "file root", temp / "file root"},
        {"saved root below a plain file", temp / "blocked" / "Chrome_Backups", temp / "blocked"},
        {"default root cannot be made", {}, default_root},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(c.blocker, "in the way");
        if (c.root.empty()) {
            fs::remove(location_file);
        } else {
            write_file(location_file, c.root.string());
        }
        dialogs.calls.clear();
        start();
        const fs::path shown = c.root.empty() ? default_root : c.root;
        const auto errors = wait_errors();
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(errors[0].title, "Error");
        EXPECT_NE(errors[0].text.find(shown.string()), std::string::npos) << errors[0].text;
        EXPECT_TRUE(rows().empty());
        EXPECT_EQ(view.path, shown.string());
        EXPECT_EQ(read_file(c.blocker), "in the way");
        if (!c.root.empty()) {
            EXPECT_EQ(read_file(location_file), c.root.string()) << "the saved place is kept";
        }
        stop();
        fs::remove(c.blocker);
    }
}

TEST_F(StartUpTest, AVeryLongPathIsShortenedInTheBox) {
    const fs::path blocker = temp / "blocked";
    write_file(blocker, "in the way");
    fs::path root = blocker;
    for (int i = 0; i < 200; ++i) {
        root /= "a-folder-name-of-some-length";
    }
    write_file(location_file, root.string());
    start();
    const auto errors = wait_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_LT(errors[0].text.size(), 1000u) << "readable, not " << root.string().size() << " bytes";
    EXPECT_NE(errors[0].text.find("..."), std::string::npos);
    EXPECT_EQ(view.path, root.string()) << "the field shows it whole";
}

TEST_F(StartUpTest, NoErrorBoxIsShownBeforeTheQueueRuns) {
    write_file(location_file, (temp / "file root").string());
    write_file(temp / "file root", "in the way");
    app = std::make_unique<WindowPresenter>(view, dialogs, shell, queue, machine_of(places()));
    EXPECT_TRUE(dialogs.calls.empty()) << "posted, so the window is up behind it";
    EXPECT_EQ(wait_errors().size(), 1u);
}

}  // namespace
}  // namespace larkspan::test
