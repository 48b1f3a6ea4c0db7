// Automatic backups on the command line: backups taken only when they disturb nobody,
// the keep policy, the log of automatic runs and turning the schedule on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "core/schedule_file.h"
#include "core/scheduler.h"
#include "platform/local_time.h"
#include "platform/process.h"
#include "store/backup/backup_name.h"
#include "store/backup/manifest.h"
#include "store/fs/native_file_system.h"
#include "store/settings/run_log.h"
#include "store/text/path_text.h"
#include "support/fake_browser.h"
#include "support/fake_console.h"
#include "support/fault_file_system.h"
#include "support/made_backup.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"
#include "support/tree_contents.h"

namespace larkspan::cli {
namespace {

namespace fs = std::filesystem;
using test::FakeConsole;
using Names = std::vector<std::string>;

class AutomaticTest : public ::testing::Test {
  protected:
    // The backup root exists from the start, so a test can list it and find it empty before any
    // backup has been taken.
    AutomaticTest() {
        test::write_file(data / "Local State", "state");
        fs::create_directories(root);
    }

    int run(std::vector<std::string> arguments) {
        console.out_text.clear();
        console.err_text.clear();
        if (arguments.front() != "schedule") {  // which takes the saved folder only
            arguments.push_back("--backup-root=" + store::utf8(root));
        }
        return run_command_line(
            arguments, console, test::machine_of(places), test::maker_of(browser),
            [this](const BrowserKind&) { return std::make_unique<test::FakeScheduler>(scheduler); },
            *file_system);
    }

    // A backup the program made `hours_ago` hours ago, by its name.
    std::string made_hours_ago(int hours_ago) {
        std::time_t moment = std::time(nullptr) - hours_ago * 3600;
        std::tm local{};
#ifdef _WIN32
        localtime_s(&local, &moment);
#else
        localtime_r(&moment, &local);
#endif
        const std::string name = store::backup_folder_name("Chrome", local);
        test::write_file(root / name / "Local State", "older state");
        return name;
    }

    // Folders with these names; those named as backups carry the manifest a backup made
    // at the time of its name carries.
    void make(const Names& names) {
        for (const auto& name : names) {
            test::write_file(root / name / "Local State", name);
            if (const auto stamp = store::parse_backup_stamp(name, "Chrome")) {
                test::write_made_manifest(root / name, store::name_moment(*stamp));
            }
        }
    }

    // Declared first because the paths below are built from it, and members are initialised in the
    // order they are declared.
    test::TempDir temp;
    const fs::path data = temp / "Local" / "Google" / "Chrome" / "User Data";
    const fs::path root = temp / "Backups";
    const Places places{data,
                        temp / "Program" / "backup_location.txt",
                        temp / "Program" / "Chrome_Backups",
                        temp / "state" / "larkspan.log",
                        temp / "config" / "schedule.txt",
                        temp / "state" / "warned.txt"};
    // A pointer, so a test can switch to a failing file system between runs; run() reads it afresh
    // each time.
    store::FileSystem* file_system = &store::native_file_system();
    FakeConsole console;
    test::FakeBrowser browser;
    std::shared_ptr<test::FakeScheduler::State> scheduler =
        std::make_shared<test::FakeScheduler::State>();
};

TEST_F(AutomaticTest, WhileTheBrowserRunsNothingIsTakenAndNothingEnded) {
    browser.running_now = true;
    // Exit code 3 tells a backup skipped for an open browser apart from a failure, which gives 1,
    // and from one that was not yet due, which gives 0.
    EXPECT_EQ(run({"backup", "--if-browser-closed"}), 3);
    EXPECT_EQ(console.err_text,
              "No backup taken: the browser is open, and this backup is only taken while it is "
              "closed. Nothing was ended.\n");
    EXPECT_EQ(console.out_text, "");
    EXPECT_EQ(browser.ends, 0);
    EXPECT_TRUE(test::names_in(root).empty());

    browser.running_now = false;
    ASSERT_EQ(run({"backup", "--if-browser-closed"}), 0) << console.err_text;
    EXPECT_EQ(test::names_in(root).size(), 1u);
    EXPECT_EQ(browser.ends, 0) << "never ended, not even if it started meanwhile";
}

TEST_F(AutomaticTest, ABackupIsTakenOnlyOnceTheNewestIsOldEnough) {
    // If the copy counted, its name would make it the newest backup by far and the message below
    // would name it instead of the recent one.
    make({"notes", "Chrome_2099-01-01_00-00-00 (copy)"});  // put there by hand: never count
    const std::string recent = made_hours_ago(3);
    // Three hours is less than twenty, so nothing is taken, and that still counts as success: a
    // backup that is not due is no error.
    EXPECT_EQ(run({"backup", "--if-older-than", "20h"}), 0);
    EXPECT_EQ(console.err_text,
              "No backup taken: the newest, " + recent + ", is 3h old, newer than 20h.\n");
    EXPECT_EQ(console.out_text, "");
    EXPECT_EQ(browser.ends, 0);
    EXPECT_EQ(test::names_in(root).size(), 3u);

    // The same backup is now older than the two hours asked for, so a fourth folder appears. This
    // run also covers the form of the option with an equals sign.
    ASSERT_EQ(run({"backup", "--if-older-than=2h"}), 0) << console.err_text;
    EXPECT_EQ(test::names_in(root).size(), 4u);
    // The new name depends on the clock, so only its length is checked: a name as long as the
    // recent one, plus the line end, and nothing else on standard output.
    EXPECT_EQ(console.out_text.size(), recent.size() + 1);
    EXPECT_EQ(run({"backup", "--if-older-than", "20 hours"}), 2) << "no such duration";
    EXPECT_NE(console.err_text.find("--if-older-than"), std::string::npos) << console.err_text;
}

TEST_F(AutomaticTest, PruneKeepsByTheRulesAndRemovesOnlyWhatTheProgramMade) {
    make({"Chrome_2024-12-30_10-00-00", "Chrome_2024-12-31_09-00-00", "Chrome_2024-12-31_18-00-00",
          "Chrome_2025-01-01_08-00-00", "Chrome_2025-01-01_20-00-00", "notes"});
    ASSERT_EQ(run({"prune", "--dry-run", "--keep-daily", "2"}), 0) << console.err_text;
    EXPECT_EQ(console.out_text,
              "keep    notes  (not made by the program)\n"
              "keep    Chrome_2025-01-01_20-00-00  (daily, newest backup)\n"
              "remove  Chrome_2025-01-01_08-00-00\n"
              "keep    Chrome_2024-12-31_18-00-00  (daily)\n"
              "remove  Chrome_2024-12-31_09-00-00\n"
              "remove  Chrome_2024-12-30_10-00-00\n");
    EXPECT_EQ(test::names_in(root).size(), 6u) << "a dry run removes nothing";

    // No disk here has that much free: the space rule takes all but the newest it made.
    ASSERT_EQ(run({"prune", "--dry-run", "--keep-daily", "2", "--keep-free", "1000TB"}), 0)
        << console.err_text;
    EXPECT_EQ(console.out_text,
              "keep    notes  (not made by the program)\n"
              "keep    Chrome_2025-01-01_20-00-00  (daily, newest backup)\n"
              "remove  Chrome_2025-01-01_08-00-00\n"
              "remove  Chrome_2024-12-31_18-00-00  (for free space)\n"
              "remove  Chrome_2024-12-31_09-00-00\n"
              "remove  Chrome_2024-12-30_10-00-00\n");
    EXPECT_EQ(run({"prune", "--keep-free", "20"}), 2) << "a size needs its unit";
    EXPECT_NE(console.err_text.find("--keep-free: \"20\" is not a size"), std::string::npos)
        << console.err_text;

    ASSERT_EQ(run({"prune", "--keep-daily", "2"}), 0) << console.err_text;
    EXPECT_EQ(console.out_text,
              "Removed Chrome_2025-01-01_08-00-00\nRemoved Chrome_2024-12-31_09-00-00\n"
              "Removed Chrome_2024-12-30_10-00-00\n");
    EXPECT_NE(console.err_text.find("Removed 3 backups"), std::string::npos) << console.err_text;
    EXPECT_EQ(test::names_in(root),
              (Names{"Chrome_2024-12-31_18-00-00", "Chrome_2025-01-01_20-00-00", "notes"}));

    ASSERT_EQ(run({"prune"}), 0) << "no rule: nothing goes";
    EXPECT_EQ(test::names_in(root).size(), 3u);
}

// A folder is pruned only when it carries the program's manifest, damaged or not: named like
// a backup, or made before manifests, it is the user's to delete.
TEST_F(AutomaticTest, PruneRemovesOnlyBackupsThatCarryTheProgramsManifest) {
    make({"Chrome_2026-06-03_10-00-00", "Chrome_2026-06-02_10-00-00"});
    test::write_file(root / "Chrome_2026-06-04_10-00-00" / "notes.txt", "mine");
    const auto manifest_of = [this](const char* name) {
        return root / name / ".larkspan-manifest";
    };
    const auto made = [](const char* name) {
        return store::name_moment(*store::parse_backup_stamp(name, "Chrome"));
    };
    test::write_file(manifest_of("Chrome_2026-06-01_10-00-00"),
                     store::manifest_text({}, made("Chrome_2026-06-01_10-00-00")) + "cut off\n");
    test::write_file(manifest_of("Chrome_2026-05-31_10-00-00"), "my own notes\n");
    test::write_made_manifest(root / "Chrome_2026-05-30_10-00-00",
                              made("Chrome_2026-05-30_10-00-00"));
    test::write_first_version_manifest(root / "Chrome_2026-05-29_10-00-00");
    test::FaultFileSystem unreadable(store::native_file_system(),
                                     {.nth = 1,
                                      .kind = test::Call::open_file,
                                      .path = manifest_of("Chrome_2026-05-30_10-00-00"),
                                      .error = std::make_error_code(std::errc::permission_denied),
                                      .onwards = true});
    file_system = &unreadable;

    ASSERT_EQ(run({"prune", "--dry-run", "--keep-last", "1"}), 0) << console.err_text;
    EXPECT_EQ(console.out_text,
              "keep    Chrome_2026-06-04_10-00-00  (no manifest: not made by the program)\n"
              "keep    Chrome_2026-06-03_10-00-00  (last, newest backup)\n"
              "remove  Chrome_2026-06-02_10-00-00\n"
              "remove  Chrome_2026-06-01_10-00-00\n"
              "keep    Chrome_2026-05-31_10-00-00  (no manifest: not made by the program)\n"
              "keep    Chrome_2026-05-30_10-00-00  (manifest unreadable: who made it is unknown)\n"
              "remove  Chrome_2026-05-29_10-00-00\n");
    ASSERT_EQ(run({"prune", "--keep-last", "1"}), 0) << console.err_text;
    EXPECT_EQ(console.out_text,
              "Removed Chrome_2026-06-02_10-00-00\nRemoved Chrome_2026-06-01_10-00-00\n"
              "Removed Chrome_2026-05-29_10-00-00\n");
    EXPECT_EQ(test::names_in(root),
              (Names{"Chrome_2026-05-30_10-00-00", "Chrome_2026-05-31_10-00-00",
                     "Chrome_2026-06-03_10-00-00", "Chrome_2026-06-04_10-00-00"}));

    // Asked for by name, it goes.
    ASSERT_EQ(run({"delete", "Chrome_2026-06-04_10-00-00", "--yes"}), 0) << console.err_text;
    EXPECT_FALSE(fs::exists(root / "Chrome_2026-06-04_10-00-00"));
}

TEST_F(AutomaticTest, ABackupPrunesAfterItselfOnlyWhenItIsWhole) {
    make({"Chrome_2024-12-30_10-00-00", "Chrome_2024-12-31_09-00-00"});
    // Older backups may hold what a failed backup, or one that left a file out, lacks.
    test::FaultFileSystem unreadable(store::native_file_system(),
                                     {.nth = 1,
                                      .kind = test::Call::open_file,
                                      .path = data / "Default" / "Cookies",
                                      .error = std::make_error_code(std::errc::permission_denied),
                                      .onwards = true});
    const struct {
        const char* what;
        std::function<void()> make_data;
        store::FileSystem* fs;
        int exit_code;
    } cases[] = {
        {"no data folder", [] {}, &store::native_file_system(), 1},
        {"a file where the data folder goes", [this] { test::write_file(data, "a file"); },
         &store::native_file_system(), 1},
        {"an empty folder, as a disk not mounted leaves",
         [this] { fs::create_directories(data / "Default"); }, &store::native_file_system(), 1},
#ifndef _WIN32
        {"a link to a disk not mounted",
         [this] {
             fs::create_directories(data.parent_path());
             fs::create_directory_symlink(temp / "not mounted", data);
         },
         &store::native_file_system(), 1},
#endif
        {"a file that cannot be read",
         [this] {
             test::write_file(data / "Local State", "state");
             test::write_file(data / "Default" / "Cookies", "cookies");
         },
         &unreadable, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        c.make_data();
        file_system = c.fs;
        const auto before = test::names_in(root);
        EXPECT_EQ(run({"backup", "--keep-last", "1"}), c.exit_code) << console.err_text;
        const auto after = test::names_in(root);
        EXPECT_TRUE(std::includes(after.begin(), after.end(), before.begin(), before.end()))
            << "no backup removed";
        EXPECT_EQ(after.size(), before.size() + (c.exit_code == 1 ? 0 : 1));
    }
    EXPECT_NE(console.err_text.find("No backup was removed: this backup left files out"),
              std::string::npos)
        << console.err_text;
    EXPECT_EQ(browser.ends, 1) << "only for the backup that was taken";
    // Said where automatic runs are looked back on, too.
    EXPECT_EQ(run({"backup", "--scheduled", "--keep-last", "1"}), 4);
    const auto runs = store::read_runs(store::native_file_system(), places.run_log, 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NE(runs[0].message.find("No backup was removed"), std::string::npos);

    file_system = &store::native_file_system();
    ASSERT_EQ(run({"backup", "--keep-last", "1"}), 0) << console.err_text;
    const auto names = test::names_in(root);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(console.out_text, names[0] + "\n") << "the new backup only: it is kept";
    EXPECT_NE(console.err_text.find("Removed Chrome_2024-12-31_09-00-00"), std::string::npos);
}

TEST_F(AutomaticTest, ABackupNamedOlderThanTheNewestSurvivesItsOwnPrune) {
    // Made by a version that did not record when, under a clock set wrong: its name puts
    // it after every backup made since, so the rules take it for the newest.
    make({"Chrome_2024-12-30_10-00-00"});
    test::write_file(root / "Chrome_2099-01-01_02-00-00" / "Local State", "older state");
    test::write_first_version_manifest(root / "Chrome_2099-01-01_02-00-00");
    test::write_file(data / "Default" / "Bookmarks", "changed since");
    ASSERT_EQ(run({"backup", "--keep-last", "1"}), 0) << console.err_text;
    const std::string made = console.out_text.substr(0, console.out_text.find('\n'));
    EXPECT_EQ(test::names_in(root), (Names{made, "Chrome_2099-01-01_02-00-00"}))
        << "the backup just made holds the newest profile";
}

TEST_F(AutomaticTest, AutomaticRunsLeaveALineInTheLog) {
    browser.running_now = true;
    EXPECT_EQ(run({"backup", "--scheduled", "--if-browser-closed"}), 3);
    browser.running_now = false;
    ASSERT_EQ(run({"backup", "--scheduled", "--if-browser-closed", "--keep-last", "1"}), 0);
    EXPECT_EQ(run({"backup", "--scheduled", "--if-older-than", "1d"}), 0);
    fs::remove_all(data);
    EXPECT_EQ(run({"backup", "--scheduled"}), 1);
    EXPECT_EQ(run({"backup"}), 1) << "a run by hand is not logged";
    const auto runs = store::read_runs(store::native_file_system(), places.run_log, 10);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].outcome, store::RunOutcome::browser_open);
    EXPECT_EQ(runs[1].outcome, store::RunOutcome::backed_up);
    EXPECT_EQ(runs[1].backup, test::names_in(root).at(0));
    EXPECT_EQ(runs[2].outcome, store::RunOutcome::not_due);
    EXPECT_EQ(runs[3].outcome, store::RunOutcome::failed);
    EXPECT_NE(runs[3].message.find("Chrome User Data folder was not found"), std::string::npos)
        << runs[3].message;
}

TEST_F(AutomaticTest, ScheduleTurnsAutomaticBackupsOnAndOffAndSaysHowTheyStand) {
    ASSERT_EQ(run({"schedule"}), 0);
    EXPECT_EQ(console.out_text.rfind("Automatic backups are off.\nNo automatic run yet.\n", 0), 0u)
        << console.out_text;

    ASSERT_EQ(run({"schedule", "daily", "--keep-daily", "7", "--keep-weekly", "4"}), 0)
        << console.err_text;
    EXPECT_TRUE(scheduler->installed);
    EXPECT_EQ(scheduler->arguments,
              (Names{"backup", "--scheduled", "--browser", "chrome", "--if-browser-closed",
                     "--if-older-than", "23h50m", "--keep-daily", "7", "--keep-weekly", "4"}));
    const auto saved = load_schedule(store::native_file_system(), places.schedule_file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->settings.interval, ScheduleInterval::daily);
    EXPECT_EQ(saved->settings.keep.daily, 7);
    ASSERT_EQ(run({"schedule"}), 0);
    EXPECT_EQ(console.out_text.rfind("Automatic backups are on: daily", 0), 0u) << console.out_text;

    ASSERT_EQ(run({"schedule", "off"}), 0);
    EXPECT_FALSE(scheduler->installed);
    EXPECT_FALSE(load_schedule(store::native_file_system(), places.schedule_file));

    EXPECT_EQ(run({"schedule", "monthly"}), 2);
    EXPECT_EQ(run({"schedule", "off", "--keep-last", "3"}), 2);
    EXPECT_FALSE(scheduler->installed);
}

// The run at log-out backs up while automatic backups are on; turning them off forgets them
// before the scheduler stops that unit, whose run then takes none; a scheduler that refuses
// leaves them remembered, as they still run.
TEST_F(AutomaticTest, TheRunAtLogOutTakesNoneOnceAutomaticBackupsAreOff) {
    const Names at_log_out = {"backup", "--scheduled", "--at-log-out", "--if-browser-closed"};
    EXPECT_EQ(run(at_log_out), 0);
    EXPECT_EQ(console.err_text, "No backup taken: automatic backups are off.\n");
    EXPECT_TRUE(test::names_in(root).empty());
    EXPECT_TRUE(store::read_runs(store::native_file_system(), places.run_log, 9).empty())
        << "no line in the log either";

    ASSERT_EQ(run({"schedule", "daily"}), 0) << console.err_text;
    EXPECT_EQ(run(at_log_out), 0) << console.err_text;
    EXPECT_EQ(test::names_in(root).size(), 1u);

    bool remembered_when_stopped = true;
    scheduler->removing = [&] {
        remembered_when_stopped = fs::exists(places.schedule_file);
        throw ScheduleError("systemctl refused");
    };
    EXPECT_EQ(run({"schedule", "off"}), 1);
    EXPECT_FALSE(remembered_when_stopped);
    EXPECT_TRUE(load_schedule(store::native_file_system(), places.schedule_file))
        << "still on, so still remembered";
    scheduler->removing = {};
    ASSERT_EQ(run({"schedule", "off"}), 0);
    EXPECT_FALSE(load_schedule(store::native_file_system(), places.schedule_file));
    EXPECT_EQ(run({"backup", "--at-log-out"}), 2) << "a run the system starts only";
}

TEST_F(AutomaticTest, ScheduleSaysOnlyWhatIsTrue) {
    // On only while the system runs them: the timer disabled or removed by hand is off.
    ASSERT_EQ(run({"schedule", "daily", "--keep-last", "2"}), 0) << console.err_text;
    scheduler->installed = false;
    ASSERT_EQ(run({"schedule"}), 0);
    EXPECT_EQ(console.out_text.rfind("Automatic backups are off: they were turned on (daily, "
                                     "keeping the last 2) by a systemd user timer, but its timer "
                                     "is not enabled now, or its units are gone. \"larkspan "
                                     "schedule daily --keep-last 2\" turns them on again.\n",
                                     0),
              0u)
        << console.out_text;
    ASSERT_EQ(run({"schedule", "off"}), 0);

    // Where only a crontab line was given, off until the user adds it, on while it is there.
    scheduler->via = ScheduleVia::crontab;
    ASSERT_EQ(run({"schedule", "daily", "--keep-last", "2"}), 0) << console.err_text;
    EXPECT_NE(console.out_text.find("add this line to your crontab"), std::string::npos);
    ASSERT_EQ(run({"schedule"}), 0);
    EXPECT_EQ(console.out_text.rfind("Automatic backups are off: they were turned on", 0), 0u)
        << console.out_text;
    EXPECT_NE(console.out_text.find("no line of your crontab runs them (crontab -l)"),
              std::string::npos)
        << console.out_text;
    scheduler->crontab_line = true;  // the user added it
    ASSERT_EQ(run({"schedule"}), 0);
    EXPECT_EQ(console.out_text.rfind("Automatic backups are on: daily, keeping the last 2, by the "
                                     "line given for your crontab.\n",
                                     0),
              0u)
        << console.out_text;
    // The line is the user's own: off here, it runs on until the user removes it.
    ASSERT_EQ(run({"schedule", "off"}), 0);
    EXPECT_NE(console.out_text.find("a line in your crontab still runs them"), std::string::npos)
        << console.out_text;
    EXPECT_FALSE(load_schedule(store::native_file_system(), places.schedule_file));
    scheduler->crontab_line = false;

    // Installed, but its record cannot be kept: taken out again, and said.
    scheduler->via = ScheduleVia::systemd;
    fs::remove_all(places.schedule_file.parent_path());
    test::write_file(places.schedule_file.parent_path(), "a file where the folder goes");
    EXPECT_EQ(run({"schedule", "daily"}), 1);
    EXPECT_NE(console.err_text.find("Could not change the automatic backups"), std::string::npos);
    EXPECT_FALSE(scheduler->installed) << "never on while the program calls it off";
    ASSERT_EQ(run({"schedule"}), 0);
    EXPECT_EQ(console.out_text.rfind("Automatic backups are off.", 0), 0u);

    // A change that cannot be saved puts the schedule before it back.
    fs::remove(places.schedule_file.parent_path());
    ASSERT_EQ(run({"schedule", "daily", "--keep-last", "2"}), 0) << console.err_text;
    const Names daily = scheduler->arguments;
    // Where the new record is written before it takes the file's name.
    fs::create_directories(
        fs::path(places.schedule_file.native() +
                 fs::path(".new-" + std::to_string(platform::process_id())).native()) /
        "in the way");
    EXPECT_EQ(run({"schedule", "weekly"}), 1);
    EXPECT_TRUE(scheduler->installed);
    EXPECT_EQ(scheduler->arguments, daily);
    ASSERT_EQ(run({"schedule"}), 0);
    EXPECT_EQ(console.out_text.rfind("Automatic backups are on: daily", 0), 0u);
}

TEST_F(AutomaticTest, ScheduleLeavesAUnitItDidNotWriteAsItWasAndSaysWhich) {
    const fs::path units = temp / "systemd" / "user";
    const fs::path service = units / service_unit_name;
    int systemctl_calls = 0;
    const auto schedule = [&](const std::string& interval) {
        console.err_text.clear();
        return run_command_line(
            {"schedule", interval}, console, test::machine_of(places), test::maker_of(browser),
            [&](const BrowserKind&) {
                return systemd_scheduler(
                    {units, "/usr/bin/systemctl", "/usr/bin/larkspan", {}, true, {}},
                    [&](const fs::path&, const std::vector<std::string>&) {
                        ++systemctl_calls;
                        return platform::ProgramEnd{0, {}};
                    });
            },
            *file_system);
    };
    const std::string users = "[Service]\nExecStart=/usr/bin/larkspan backup --keep-last 2\n";
    test::write_file(service, users);
    EXPECT_EQ(schedule("daily"), 1);
    EXPECT_EQ(console.err_text,
              "Could not change the automatic backups: " + store::utf8(service) +
                  " stands in the way: Larkspan did not write it, or it was changed since, so it "
                  "was left as it was and nothing was changed; move it away for Larkspan to "
                  "write its own.\n");
    EXPECT_EQ(test::read_file(service), users);
    EXPECT_FALSE(fs::exists(units / timer_unit_name));
    EXPECT_EQ(systemctl_calls, 0);
    EXPECT_FALSE(load_schedule(store::native_file_system(), places.schedule_file));

    // On, then the service replaced by the user's: off leaves it, and the timer, and says so.
    fs::remove(service);
    ASSERT_EQ(schedule("daily"), 0) << console.err_text;
    test::write_file(service, users);
    EXPECT_EQ(schedule("off"), 1);
    EXPECT_NE(console.err_text.find(store::utf8(service) + " stands in the way"), std::string::npos)
        << console.err_text;
    EXPECT_NE(console.err_text.find("; it is yours to disable or remove."), std::string::npos);
    EXPECT_EQ(test::read_file(service), users);
    EXPECT_TRUE(fs::exists(units / timer_unit_name));
    EXPECT_TRUE(load_schedule(store::native_file_system(), places.schedule_file))
        << "still on: the timer still starts it";
}

}  // namespace
}  // namespace larkspan::cli
