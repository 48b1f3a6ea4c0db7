#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "support/core_fixture.h"
#include "support/hold_point.h"
#include "support/sweep_trees.h"
#include "support/tree_contents.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Kind = FakeDialogs::Kind;

class JobFrameTest : public CoreTest {
  protected:
    // Starts a backup that waits in "ending the browser" until released.
    void start_held_backup() {
        make_profile();
        start();
        shell.hold_browser();
        click(Button::backup);
        ASSERT_TRUE(wait_for([this] { return shell.browser_end_waiting(); }));
        // The worker can get there before the posted greying of the buttons has run.
        ASSERT_TRUE(wait_busy());
    }

    // Runs `job` over `files` files with a UI thread that lags one operation behind, so
    // the copy waits on it, and answers yes to closing once the status tells of the 50th
    // file: a stop in the middle of the copy.
    void close_in_the_middle_of_the_copy(Button job, const std::string& source_total) {
        queue.set_capacity(1);
        click(job);
        ASSERT_TRUE(wait_status("Copied 50 of " + source_total + " files..."));
        dialogs.answers = {true};
        EXPECT_FALSE(view.request_close()) << "not before the job has ended";
        queue.set_capacity(0);
        ASSERT_TRUE(wait_for([this] { return !view.open; }));
        EXPECT_FALSE(app->busy());
        EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
    }
};

TEST_F(JobFrameTest, TheViewHearsOfEveryJobsStartAndEndAndWhetherItFailed) {
    make_profile();
    write_file(backup_root / "Chrome_2025-01-01_00-00-00" / "Local State", "x");
    start();
    click(Button::backup);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.job_signals, (std::vector<std::string>{"started", "ended"}));
    view.job_signals.clear();
    // A failure: a latest backup that holds no files is refused.
    fs::create_directories(backup_root / "zzz");
    click(Button::restore_latest);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.job_signals, (std::vector<std::string>{"started", "failed"}));
    ASSERT_EQ(wait_errors().size(), 1u);
}

TEST_F(JobFrameTest, TheCommandRaisesTheFlagBeforeTheWorkerRuns) {
    make_profile();
    start();
    shell.hold_browser();
    app->backup();
    EXPECT_TRUE(app->busy()) << "set on the click, before anything queued has run";
    app->backup();
    app->restore_latest();
    ASSERT_TRUE(wait_for([this] { return shell.browser_end_waiting(); }));
    shell.release_browser();
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(shell.browser_ends, 1) << "one job at a time";
}

TEST_F(JobFrameTest, WhileBusyButtonsAreGreyAndCommandsRefuse) {
    write_file(backup_root / "Chrome_2025-01-01_00-00-00" / "f", "x");
    start_held_backup();
    EXPECT_TRUE(view.all_enabled(false));

    select_row(0);
    app->backup();
    app->restore_selected();
    app->restore_latest();
    app->delete_selected();
    app->set_backup_location();
    app->reset_backup_location();
    EXPECT_TRUE(dialogs.calls.empty()) << "no command asked or showed anything";
    EXPECT_EQ(app->backup_root(), backup_root);
    EXPECT_TRUE(fs::exists(backup_root / "Chrome_2025-01-01_00-00-00"));

    app->open_backup_folder();  // the one command that does not look at the flag
    EXPECT_EQ(shell.opened, std::vector<fs::path>{backup_root});

    shell.release_browser();
    ASSERT_TRUE(wait_idle());
    EXPECT_TRUE(view.all_enabled(true));
    EXPECT_EQ(shell.browser_ends, 1);
}

TEST_F(JobFrameTest, SettersPostInOrderAndNeverChangeTheWindowAtOnce) {
    start();
    app->set_status("first");
    app->set_progress(40);
    app->set_status("second");
    app->set_progress(60);
    EXPECT_EQ(view.status, "Ready.");
    EXPECT_EQ(view.progress, 0);
    ASSERT_TRUE(wait_status("first"));
    EXPECT_EQ(view.progress, 0);
    ASSERT_TRUE(wait_status("second"));
    EXPECT_EQ(view.progress, 40);
    settle();
    EXPECT_EQ(view.progress, 60);
    EXPECT_EQ(app->status(), "second");
    EXPECT_EQ(app->progress(), 60);

    app->set_busy(true);
    EXPECT_TRUE(app->busy()) << "the flag itself changes at once";
    EXPECT_TRUE(view.all_enabled(true)) << "the buttons only when the update runs";
    ASSERT_TRUE(wait_busy());
    app->set_busy(false);
    ASSERT_TRUE(wait_idle());
}

TEST_F(JobFrameTest, ClosingDuringAJobAnsweredNoKeepsItRunning) {
    start_held_backup();
    dialogs.answers = {false};
    EXPECT_FALSE(view.request_close());
    ASSERT_EQ(dialogs.of_kind(Kind::question).size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, "Quit");
    EXPECT_NE(dialogs.calls[0].text.find("backup"), std::string::npos);
    shell.release_browser();
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Backup complete");
    EXPECT_TRUE(view.open);
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(JobFrameTest, ClosingWhileTheBrowserIsEndedStopsTheBackupBeforeItCopies) {
    start_held_backup();
    dialogs.answers = {true};
    EXPECT_FALSE(view.request_close()) << "not before the job has ended";
    EXPECT_FALSE(view.request_close()) << "asking again while stopping changes nothing";
    EXPECT_EQ(dialogs.of_kind(Kind::question).size(), 1u);
    shell.release_browser();
    ASSERT_TRUE(wait_for([this] { return !view.open; }));
    EXPECT_FALSE(app->busy());
    EXPECT_TRUE(fs::is_empty(backup_root)) << "no cut-off backup passes for a real one";
    EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
}

TEST_F(JobFrameTest, ClosingWhileTheBrowserIsEndedStopsTheRestoreBeforeTheDataFolderIsTouched) {
    make_profile();
    write_file(backup_root / "Chrome_2025-01-01_00-00-00" / "Local State", "from the backup");
    start();
    shell.hold_browser();
    click(Button::restore_latest);
    ASSERT_TRUE(wait_for([this] { return shell.browser_end_waiting(); }));
    dialogs.answers = {true};
    EXPECT_FALSE(view.request_close());
    EXPECT_NE(dialogs.calls[0].text.find("restore"), std::string::npos);
    shell.release_browser();
    ASSERT_TRUE(wait_for([this] { return !view.open; }));
    EXPECT_EQ(read_file(data_folder / "Local State"), "{\"profile\": {}}");
}

TEST_F(JobFrameTest, ClosingInTheMiddleOfABackupsCopyLeavesNoBackupFolder) {
    for (int i = 0; i < 400; ++i) {
        write_file(data_folder / ("d" + std::to_string(i % 4)) / std::to_string(i), "data");
    }
    start();
    close_in_the_middle_of_the_copy(Button::backup, "400");
    EXPECT_EQ(view.status, "Backup stopped");
    EXPECT_TRUE(fs::is_empty(backup_root)) << "the unfinished backup folder is removed";
    EXPECT_EQ(files_in(data_folder), 400u);
}

TEST_F(JobFrameTest, ClosingInTheMiddleOfARestoresCopyLeavesTheDataFolderAsItWas) {
    const fs::path backup = backup_root / "Chrome_2025-01-01_00-00-00";
    for (int i = 0; i < 400; ++i) {
        write_file(backup / ("d" + std::to_string(i % 4)) / std::to_string(i), "data");
    }
    make_profile();
    start();
    close_in_the_middle_of_the_copy(Button::restore_latest, "400");
    ASSERT_NE(dialogs.of_kind(Kind::question).size(), 0u);
    EXPECT_NE(dialogs.of_kind(Kind::question)[0].text.find("left as it was"), std::string::npos);
    EXPECT_EQ(view.status, "Restore stopped, data folder unchanged");
    EXPECT_EQ(read_file(data_folder / "Local State"), "{\"profile\": {}}");
    EXPECT_EQ(files_in(data_folder), 3u) << "as it was: nothing copied in, nothing removed";
    EXPECT_EQ(files_in(data_folder.parent_path()), 3u) << "and no copy left beside it";
    EXPECT_EQ(files_in(backup), 400u) << "the backup itself is untouched";
}

TEST_F(JobFrameTest, ClosingWhileTheJobSizesItsCopyLeavesTheBrowserRunning) {
    struct Case {
        Button job;
        const char* status;
    };
    for (const Case c : {Case{Button::backup, "Backup stopped"},
                         Case{Button::restore_latest, "Restore stopped, data folder unchanged"}}) {
        SCOPED_TRACE(c.status);
        clear(backup_root);  // read-only backups included
        write_file(backup_root / "Chrome_2025-01-01_00-00-00" / "Local State", "from the backup");
        make_profile();
        HoldPoint sizing;
        free_space = [&sizing](const fs::path&) {
            sizing.pass();
            return std::uintmax_t{1} << 40;
        };
        shell.browser_ends = 0;
        start();
        sizing.hold();
        click(c.job);
        ASSERT_TRUE(wait_for([&] { return sizing.waiting(); }));
        dialogs.answers = {true};
        EXPECT_FALSE(view.request_close());
        sizing.release();
        ASSERT_TRUE(wait_for([this] { return !view.open; }));
        EXPECT_EQ(shell.browser_ends, 0) << "the user's browser is left running";
        EXPECT_EQ(view.status, c.status);
        EXPECT_EQ(read_file(data_folder / "Local State"), "{\"profile\": {}}");
        EXPECT_EQ(files_in(backup_root), 1u);
        stop();
    }
}

// Once a backup is complete or a restore has begun its swap, a close lets the job finish,
// and a box says why it was not stopped.
TEST_F(JobFrameTest, ClosingOnceAJobCannotBeStoppedLetsItFinish) {
    struct Case {
        const char* what;
        Button job;
        const char* point;  // the job is held there, past its point of no return
        const char* status;
    };
    const Case cases[] = {
        {"backup, complete", Button::backup, "completed", "Backup complete"},
        {"restore, swapped", Button::restore_latest, "swapped", "Restore complete"},
    };
    const fs::path backup = backup_root / "Chrome_2025-01-01_00-00-00";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear(backup_root);  // read-only backups included
        write_file(backup / "Local State", "from the backup");
        make_profile();
        HoldPoint past;
        before_call = at_point(c.point, [&past] { past.pass(); });
        dialogs.calls.clear();
        start();
        past.hold();
        click(c.job);
        ASSERT_TRUE(wait_for([&] { return past.waiting(); }));
        EXPECT_FALSE(view.request_close()) << "not before the job has ended";
        EXPECT_TRUE(dialogs.of_kind(Kind::question).empty()) << "nothing left to decide";
        EXPECT_TRUE(dialogs.of_kind(Kind::warning).empty());
        past.release();
        ASSERT_TRUE(wait_for([this] { return !view.open; }));
        EXPECT_EQ(view.status, c.status);
        if (c.job == Button::restore_latest) {
            EXPECT_EQ(read_file(data_folder / "Local State"), "from the backup");
        } else {
            EXPECT_EQ(names_in(backup_root).size(), 2u) << "the complete backup is kept";
        }
        stop();
        before_call = {};
    }
}

// The job, copied, comes to its point of no return while the close question is open: it
// waits there for the answer, so what the question says still holds. Yes stops it with
// nothing changed; no, or a question that could not be asked, lets it finish.
TEST_F(JobFrameTest, WhileTheCloseQuestionIsOpenTheJobWaitsShortOfItsPointOfNoReturn) {
    enum class Answer { yes, no, fails };
    struct Case {
        const char* what;
        Button job;
        Answer answer;
        const char* status;
    };
    const Case cases[] = {
        {"backup, yes", Button::backup, Answer::yes, "Backup stopped"},
        {"backup, no", Button::backup, Answer::no, "Backup complete"},
        {"restore, yes", Button::restore_latest, Answer::yes,
         "Restore stopped, data folder unchanged"},
        {"restore, no", Button::restore_latest, Answer::no, "Restore complete"},
        {"restore, the question fails", Button::restore_latest, Answer::fails, "Restore complete"},
    };
    const fs::path backup = backup_root / "Chrome_2025-01-01_00-00-00";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clear(backup_root);                // read-only backups included
        clear(data_folder.parent_path());  // and the data folder a restore set aside
        write_file(backup / "Local State", "from the backup");
        make_profile();
        const auto data_before = exact_tree(data_folder);
        // Held as its copy is sent to the disk, and again should it ever pass its point
        // of no return: a job that does not wait for the answer is caught there.
        HoldPoint copied;
        HoldPoint past;
        before_call = at_points([&](std::string_view point) {
            if (point == "copied") {
                copied.pass();
            }
            if (point == "completed" || point == "swapped") {
                past.pass();
            }
        });
        dialogs.calls.clear();
        start();
        copied.hold();
        past.hold();
        click(c.job);
        ASSERT_TRUE(wait_for([&] { return copied.waiting(); }));
        dialogs.answers = {c.answer == Answer::yes};
        dialogs.while_asking = [&] {
            copied.release();
            ASSERT_TRUE(wait_for(
                [&] { return view.status == "Waiting for your answer..." || past.waiting(); }));
            EXPECT_FALSE(past.waiting()) << "it passed its point of no return";
            if (c.answer == Answer::fails) {
                throw std::runtime_error("the box could not be shown");
            }
        };
        if (c.answer == Answer::fails) {
            EXPECT_THROW(view.request_close(), std::runtime_error);
        } else {
            EXPECT_FALSE(view.request_close()) << "not before the job has ended";
        }
        dialogs.while_asking = {};
        past.release();
        if (c.answer == Answer::yes) {
            ASSERT_TRUE(wait_for([this] { return !view.open; }));
        } else {
            ASSERT_TRUE(wait_idle());
            EXPECT_TRUE(view.open);
        }
        EXPECT_EQ(view.status, c.status);
        EXPECT_EQ(dialogs.of_kind(Kind::question).size(), 1u);
        EXPECT_TRUE(dialogs.of_kind(Kind::warning).empty());
        EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
        const bool finished = c.answer != Answer::yes;
        if (c.job == Button::backup) {
            EXPECT_EQ(names_in(backup_root).size(), finished ? 2u : 1u);
            EXPECT_EQ(exact_tree(data_folder), data_before);
        } else if (finished) {
            EXPECT_EQ(read_file(data_folder / "Local State"), "from the backup");
        } else {
            EXPECT_EQ(exact_tree(data_folder), data_before) << "byte for byte as it was";
            EXPECT_EQ(files_in(data_folder.parent_path()), files_in(data_folder))
                << "and no copy left beside it";
        }
        stop();
        before_call = {};
    }
}

TEST_F(JobFrameTest, ClosingWhenIdleAsksNothing) {
    start();
    EXPECT_TRUE(view.request_close());
    EXPECT_TRUE(dialogs.calls.empty());
}

}  // namespace
}  // namespace larkspan::test
