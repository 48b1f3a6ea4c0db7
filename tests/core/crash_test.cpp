// A job cut off at a chosen point, as by a crash or a lost power: a child process runs it
// and is killed there; then a new start must find one complete data folder and no backup
// that is not complete.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "core/browser_files/local_state_edit.h"
#include "core/window_presenter.h"
#include "platform/process.h"
#include "support/browser_data.h"
#include "support/child_process.h"
#include "support/core_fixture.h"
#include "support/sweep_trees.h"
#include "support/test_machine.h"
#include "support/tree_contents.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;

// The child's side: runs the job named by LARKSPAN_CRASH_JOB on the places under
// LARKSPAN_CRASH_DIR and stands still at LARKSPAN_CRASH_AT (a step's name, or "file N" for
// the Nth file written) until it is killed.
TEST(CrashChild, RunsAJobUntilItIsCutOff) {
    const auto dir = platform::environment_path("LARKSPAN_CRASH_DIR");
    if (!dir) {
        GTEST_SKIP() << "run by the crash tests only";
    }
    const std::string job = platform::environment_path("LARKSPAN_CRASH_JOB").value().string();
    const std::string at = platform::environment_path("LARKSPAN_CRASH_AT").value().string();
    const fs::path reached = *dir / "reached";
    FaultFileSystem disk(store::native_file_system());
    if (at.rfind("file ", 0) == 0) {
        // The Nth file of the copy, once its data is written.
        const int file = std::stoi(at.substr(5));
        auto written = std::make_shared<std::atomic<int>>(0);
        disk.set_before_call([written, file, reached](const CallRecord& call) {
            if (call.kind == Call::close && ++*written == file) {
                stand_still_at(reached);
            }
        });
    } else {
        disk.set_before_call(at_point(at, [reached] { stand_still_at(reached); }));
    }
    FakeView view;
    FakeDialogs dialogs;
    FakeShell shell;
    ManualUiQueue queue;
    WindowPresenter app(view, dialogs, shell, queue, machine_of(places_under(*dir)), disk);
    dialogs.answers = {true};  // Restore Latest: yes, this backup
    if (job.rfind("restore profile ", 0) == 0) {
        // Restore Selected, once the row is there, and the profile by its place among the
        // choices (the whole data folder first).
        while (!app.list_complete() || view.rows.empty()) {
            if (!queue.run_one()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        view.selected = 0;
        dialogs.chosen = {std::stoul(job.substr(16))};
        view.click(app, Button::restore_selected);
    } else {
        view.click(app, job == "backup" ? Button::backup : Button::restore_latest);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (app.busy() && std::chrono::steady_clock::now() < deadline) {
        if (!queue.run_one()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ADD_FAILURE() << "the job ended without being cut off at " << at << ": " << view.status;
}

class CrashTest : public CoreTest {
  protected:
    // Runs `job` in a child process on this test's places, cut off at `at`.
    void run_cut_off(const char* job, const char* at) {
        const fs::path values[] = {temp.path(), job, at};
        set_environment("LARKSPAN_CRASH_DIR", &values[0]);
        set_environment("LARKSPAN_CRASH_JOB", &values[1]);
        set_environment("LARKSPAN_CRASH_AT", &values[2]);
        const fs::path reached = temp / "reached";
        fs::remove(reached);
        const ChildEnd end = run_this_program_until({"--gtest_filter=CrashChild.*"}, reached);
        fs::remove(reached);
        for (const char* name : {"LARKSPAN_CRASH_DIR", "LARKSPAN_CRASH_JOB", "LARKSPAN_CRASH_AT"}) {
            set_environment(name, nullptr);
        }
        EXPECT_FALSE(end.timed_out) << "the child never reached " << at;
        EXPECT_TRUE(end.killed) << "the child ended by itself, with " << end.exit_code;
    }

    void make_data_folder() {
        fs::remove_all(data_folder);
        make_profile();
        for (int i = 0; i < 120; ++i) {
            write_file(data_folder / "Default" / "Storage" / std::to_string(i),
                       "old " + std::to_string(i));
        }
    }
};

TEST_F(CrashTest, ABackupCutOffAnywhereNeverPassesForABackup) {
    const std::string older = "Chrome_2000-01-01_00-00-00";
    write_file(backup_root / older / "Local State", "older");
    make_data_folder();
    for (const char* at : {"file 40", "copied"}) {
        SCOPED_TRACE(at);
        run_cut_off("backup", at);
        start();
        EXPECT_EQ(rows(), std::vector<std::string>{older + " [5.0 B]"}) << "only real backups";
        click(Button::backup);
        ASSERT_TRUE(wait_idle());
        EXPECT_EQ(view.status, "Backup complete");
        const auto names = names_in(backup_root);
        ASSERT_EQ(names.size(), 2u) << "what was cut off is gone with the next backup";
        EXPECT_EQ(test::backup_files(backup_root / names[1]), files_below(data_folder));
        stop();
        clear(backup_root / names[1]);
    }
}

TEST_F(CrashTest, ARestoreCutOffAnywhereLeavesOneCompleteDataFolder) {
    const fs::path backup = backup_root / "Chrome_2025-01-01_00-00-00";
    for (int i = 0; i < 120; ++i) {
        write_file(backup / "Default" / "Storage" / std::to_string(i), "new " + std::to_string(i));
    }
    write_file(backup / "Local State", "from the backup");
    struct Case {
        const char* at;
        bool restored;  // which data folder the next start finds: the backup's or the old
        const char* status;
    };
    const Case cases[] = {
        {"file 40", false, "Ready."},
        {"copied", false, "Ready."},
        {"staged", false, "Ready."},
        {"set aside", true, "Finished a restore that was cut off"},
        {"swapped", true, "Removed the data folder from before the last restore"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        make_data_folder();
        const auto old_files = files_below(data_folder);
        run_cut_off("restore", c.at);
        start();
        EXPECT_EQ(files_below(data_folder), c.restored ? files_below(backup) : old_files);
        EXPECT_EQ(names_in(data_folder.parent_path()), std::vector<std::string>{"User Data"})
            << "nothing of the restore left beside it";
        EXPECT_EQ(view.status, c.status);
        stop();
    }
}

TEST_F(CrashTest, AProfileRestoreCutOffAnywhereLeavesEveryProfileWhole) {
    const fs::path backup = backup_root / "Chrome_2025-01-01_00-00-00";
    const std::vector<TestProfile> then = {
        {"Default", "Ada", "", {}}, {"Profile 1", "Work", "", {}}, {"Profile 2", "Play", "", {}}};
    write_browser_data(backup, then, "key");
    for (const char* profile : {"Profile 1", "Profile 2"}) {
        for (int i = 0; i < 120; ++i) {
            write_file(backup / profile / "Cache" / std::to_string(i), "new " + std::to_string(i));
        }
    }
    struct Case {
        const char* profile;
        const char* job;  // the profile's place among Restore Selected's choices
        const char* at;
        bool restored;  // whether the next start finds the profile from the backup
        const char* status;
    };
    const char* finished = "Finished a restore that was cut off";
    const Case cases[] = {
        {"Profile 1", "restore profile 2", "file 40", false, "Ready."},
        {"Profile 1", "restore profile 2", "staged", false, "Ready."},
        {"Profile 1", "restore profile 2", "set aside", true, finished},
        {"Profile 1", "restore profile 2", "swapped", true,
         "Removed the data folder from before the last restore"},
        // Not in the data folder: added, and listed in Local State with the swap.
        {"Profile 2", "restore profile 3", "copied", false, "Ready."},
        {"Profile 2", "restore profile 3", "staged", false, "Ready."},
        {"Profile 2", "restore profile 3", "set aside", true, finished},
        {"Profile 2", "restore profile 3", "swapped", true, "Ready."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " at " + c.at);
        fs::remove_all(data_folder);
        write_browser_data(data_folder, {then[0], then[1]}, "key");
        write_file(data_folder / "Profile 1" / "History", "history of today");
        const auto before = files_below(data_folder);
        run_cut_off(c.job, c.at);
        start();
        auto expected = before;
        if (c.restored) {
            std::erase_if(expected, [&](const auto& file) {
                return file.first.rfind(std::string(c.profile) + "/", 0) == 0 ||
                       file.first == "Local State";
            });
            for (const auto& [path, content] : files_below(backup / c.profile)) {
                expected[std::string(c.profile) + "/" + path] = content;
            }
            expected["Local State"] = read_file(data_folder / "Local State");
            EXPECT_TRUE(browser_files::keeps_profile(expected["Local State"], c.profile));
            if (std::string(c.profile) == "Profile 1") {
                EXPECT_EQ(expected["Local State"], before.at("Local State"))
                    << "a profile it has keeps today's Local State";
            }
        }
        EXPECT_EQ(files_below(data_folder), expected);
        EXPECT_EQ(names_in(data_folder.parent_path()), std::vector<std::string>{"User Data"})
            << "nothing of the restore beside the data folder";
        for (const std::string& name : names_in(data_folder)) {
            EXPECT_EQ(name.find(".larkspan-"), std::string::npos) << "nor inside it: " << name;
        }
        EXPECT_EQ(view.status, c.status);
        stop();
    }
}

}  // namespace
}  // namespace larkspan::test
