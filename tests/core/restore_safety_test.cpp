#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <string>

#include "store/backup/manifest_file.h"
#include "store/fault/stopped.h"
#include "store/fs/native_file_system.h"
#include "store/text/path_text.h"
#include "store/tree/remove_tree.h"
#include "support/core_fixture.h"
#include "support/hold_point.h"
#include "support/tree_contents.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Kind = FakeDialogs::Kind;

class RestoreSafetyTest : public CoreTest {
  protected:
    void SetUp() override {
        make_profile();
        write_file(data_folder / "Default" / "History", "since the backup");
        for (int i = 0; i < 60; ++i) {
            write_file(backup / "Default" / "Storage" / std::to_string(i), std::string(700, 'b'));
        }
        write_file(backup / "Local State", "from the backup");
        before = files_below(data_folder);
    }

    // The data folder exactly as it was, and nothing of the restore left beside it.
    void expect_unchanged() {
        EXPECT_EQ(files_below(data_folder), before);
        EXPECT_EQ(names_in(data_folder.parent_path()), std::vector<std::string>{"User Data"});
    }

    // From start() on, the removal of the data folder a restore replaced waits at `removal`
    // (which the test holds) before each of its calls.
    void hold_the_old_data_folders_removal_at(HoldPoint& removal) {
        before_call = [this, &removal](const CallRecord& call) {
            if (call.kind == Call::remove && call.path.native().starts_with(previous.native())) {
                removal.pass();
            }
        };
        removal.hold();
    }

    const fs::path backup = backup_root / "Chrome_2025-01-01_00-00-00";
    const fs::path previous = data_folder.parent_path() / "User Data.larkspan-previous";
    std::map<std::string, std::string> before;
};

TEST_F(RestoreSafetyTest, AnythingThatFailsBeforeTheSwapLeavesTheDataFolderAsItWas) {
    const auto fail = [] { throw std::runtime_error("a failure just here"); };
    // Every listing of that folder of the backup fails, not that of the copy being made.
    const Fault unlistable{.nth = 1,
                           .kind = Call::list,
                           .path = backup / "Default" / "Storage",
                           .error = std::make_error_code(std::errc::io_error),
                           .onwards = true};
    std::vector<FailingJob> cases = failures_of_every_copy(text::restore_job, 10);
    cases.insert(
        cases.end(),
        {
            {"one file cannot be copied",
             fail_on(Call::close, fs::path("Default") / "Storage" / "7", std::errc::file_too_large),
             {},
             {},
             "Restore failed",
             "1 file of the backup could not be copied, so the data folder was not changed",
             true},
            {"a folder of the backup cannot be listed",
             unlistable,
             {},
             {},
             "Restore failed",
             "1 file of the backup could not be copied, so the data folder was not changed",
             true},
            {"a failure once the copy is staged",
             {},
             at_point("staged", fail),
             {},
             "Restore failed",
             "a failure just here",
             true},
            {"a failure once the data folder is set aside",
             {},
             at_point("set aside", fail),
             {},
             "Restore failed",
             "a failure just here",
             true},
        });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(run_failing_job(Button::restore_latest, "Restore Failed", c));
        expect_unchanged();
        stop();
    }
}

// The swap's flush, once the copy is the data folder (the journal's name was the first, the
// copy's complete name the second): the swap may not be on the disk, so the restore is not
// said complete, and the data folder from before is kept where the box says, by this run
// and the next start.
TEST_F(RestoreSafetyTest, ASwapTheDiskDoesNotConfirmIsAFailureThatKeepsTheOldDataFolder) {
    const auto old_files = files_below(data_folder);
    const fs::path previous = data_folder.parent_path() / "User Data.larkspan-previous";
    fault = {.nth = 3, .kind = Call::flush_entries};
    start();
    click(Button::restore_latest);
    ASSERT_TRUE(wait_idle());
    settle();
    EXPECT_EQ(view.status, "Restore failed");
    const auto errors = wait_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Restore Failed");
    EXPECT_NE(errors[0].text.find(store::display_path(previous)), std::string::npos)
        << errors[0].text;
    EXPECT_EQ(files_below(data_folder), files_below(backup));
    EXPECT_EQ(files_below(previous), old_files) << "kept whole";
    stop();
    fault = {};
    dialogs.calls.clear();
    start();  // the next start names it, and removes nothing
    EXPECT_EQ(files_below(previous), old_files);
    EXPECT_EQ(files_below(data_folder), files_below(backup));
}

// "Restore complete" is said once the swap is on the disk; the data folder from before is
// removed after that, on a thread of its own, and the window stays usable meanwhile.
TEST_F(RestoreSafetyTest, TheOldDataFolderIsRemovedAfterTheRestoreIsComplete) {
    HoldPoint removal;
    hold_the_old_data_folders_removal_at(removal);
    start();
    click(Button::restore_latest);
    ASSERT_TRUE(wait_idle()) << "complete while the old folder still waits to be removed";
    EXPECT_EQ(view.status, "Restore complete");
    EXPECT_EQ(files_below(data_folder), files_below(backup));
    ASSERT_TRUE(wait_for([&] { return removal.waiting(); }));
    EXPECT_EQ(files_below(previous), before) << "nothing removed yet";
    click(Button::backup);  // the window is usable meanwhile
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Backup complete");
    removal.release();
    EXPECT_TRUE(wait_for([&] {
        return names_in(data_folder.parent_path()) == std::vector<std::string>{"User Data"};
    }));
    EXPECT_TRUE(dialogs.calls.empty());
    stop();  // joins the removal's thread, whose hook reads this test's locals
}

// A second restore first waits for the first one's old data folder to go; closing the
// window stops that wait too, rather than holding the window until all of it is gone.
TEST_F(RestoreSafetyTest, ClosingWhileARestoreWaitsForTheLastOnesRemovalStopsBoth) {
    // More folders than the removal visits at once: some are still to come at the stop.
    for (int i = 0; i < 12; ++i) {
        write_file(data_folder / ("Profile " + std::to_string(i)) / "Preferences", "{}");
    }
    HoldPoint removal;
    hold_the_old_data_folders_removal_at(removal);
    start();
    click(Button::restore_latest);
    ASSERT_TRUE(wait_idle());
    ASSERT_TRUE(wait_for([&] { return removal.waiting(); }));
    click(Button::restore_latest);
    ASSERT_TRUE(wait_busy());
    dialogs.answers = {true};  // stop, and close
    EXPECT_FALSE(app->may_close());
    removal.release();
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Restore stopped, data folder unchanged");
    EXPECT_EQ(files_below(data_folder), files_below(backup));
    EXPECT_TRUE(fs::exists(previous)) << "the rest of it is for the next start to remove";
    stop();
}

TEST_F(RestoreSafetyTest, ABackupHoldingNoFileIsRefusedBeforeTheBrowserIsEnded) {
    const fs::path empty = backup_root / "zzz";  // sorts first: the latest
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"only folders", [&] { fs::create_directories(empty / "Default"); }},
        // As a backup of an empty data folder is made: its manifest is no file of the
        // data folder.
        {"only its manifest",
         [&] {
             fs::create_directories(empty / "Default");
             store::write_manifest(store::native_file_system(), empty, {}, {});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        start();
        click(Button::restore_latest);
        ASSERT_TRUE(wait_idle());
        const auto errors = wait_errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text.find("holds no files, so nothing was changed"), std::string::npos)
            << errors[0].text;
        EXPECT_EQ(view.status, "Restore failed");
        EXPECT_EQ(shell.browser_ends, 0);
        expect_unchanged();
        stop();
        dialogs.calls.clear();
        store::remove_tree(store::native_file_system(), empty);
    }
}

TEST_F(RestoreSafetyTest, AStartUpRecoveryThatCannotRunIsSaidAndChangesNothing) {
    // What a cut-off restore left: the data folder set aside. Its claim cannot be taken (a
    // folder stands where the lock file goes), so nothing can be decided.
    const fs::path parent = data_folder.parent_path();
    fs::rename(data_folder, parent / "User Data.larkspan-previous");
    fs::create_directory(parent / "User Data.larkspan-lock");
    start();
    const auto errors = wait_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Error");
    EXPECT_TRUE(errors[0].text.rfind(
                    "A restore was cut off and could not be brought to an end.\n\n", 0) == 0)
        << errors[0].text;
    EXPECT_NE(errors[0].text.find("User Data.larkspan-lock"), std::string::npos) << errors[0].text;
    EXPECT_EQ(view.status, "Ready.");
    EXPECT_EQ(files_below(parent / "User Data.larkspan-previous"), before);
    EXPECT_FALSE(fs::exists(data_folder));
}

}  // namespace
}  // namespace larkspan::test
