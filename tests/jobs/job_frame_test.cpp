#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "support/larkspan_fixture.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Kind = FakeDialogs::Kind;

class JobFrameTest : public LarkspanTest {
  protected:
    // Starts a backup that waits in "ending the browser" until released.
    void start_held_backup() {
        make_profile();
        start();
        shell.hold_browser();
        click(app->backup_btn);
        ASSERT_TRUE(QTest::qWaitFor([this] { return shell.browser_end_waiting(); }));
        // The worker can get there before the posted greying of the buttons has run.
        ASSERT_TRUE(wait_busy());
    }

    std::vector<QPushButton*> all_buttons() const {
        return {
            app->backup_btn, app->restore_selected_btn, app->restore_latest_btn, app->delete_btn,
            app->open_btn,   app->set_location_btn,     app->reset_location_btn};
    }
};

TEST_F(JobFrameTest, TheCommandRaisesTheFlagBeforeTheWorkerRuns) {
    make_profile();
    start();
    shell.hold_browser();
    app->backup();
    EXPECT_TRUE(app->is_busy) << "set on the click, before any event is processed";
    app->backup();
    app->restore_latest();
    ASSERT_TRUE(QTest::qWaitFor([this] { return shell.browser_end_waiting(); }));
    shell.release_browser();
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(shell.browser_ends, 1) << "one job at a time";
}

TEST_F(JobFrameTest, WhileBusyButtonsAreGreyAndCommandsRefuse) {
    write_file(backup_root / "Chrome_2025-01-01_00-00-00" / "f", "x");
    start_held_backup();
    for (QPushButton* button : all_buttons()) {
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    }
    EXPECT_TRUE(app->listbox->isEnabled()) << "the selection can still change";
    EXPECT_TRUE(app->path_entry->isEnabled());

    select_row(0);
    app->backup();
    app->restore_selected();
    app->restore_latest();
    app->delete_selected();
    app->set_backup_location();
    app->reset_backup_location();
    EXPECT_TRUE(dialogs.calls.empty()) << "no command asked or showed anything";
    EXPECT_EQ(app->backup_root, backup_root);
    EXPECT_TRUE(fs::exists(backup_root / "Chrome_2025-01-01_00-00-00"));

    app->open_backup_folder();  // the one command that does not look at the flag
    EXPECT_EQ(shell.opened, std::vector<fs::path>{backup_root});

    shell.release_browser();
    ASSERT_TRUE(wait_idle());
    for (QPushButton* button : all_buttons()) {
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    }
    EXPECT_EQ(shell.browser_ends, 1);
}

TEST_F(JobFrameTest, SettersPostInOrderAndNeverChangeTheWindowAtOnce) {
    start();
    app->set_status(QStringLiteral("first"));
    app->set_progress(40);
    app->set_status(QStringLiteral("second"));
    app->set_progress(60);
    EXPECT_EQ(app->status_var.get(), QStringLiteral("Ready."));
    EXPECT_EQ(app->progress->value(), 0);
    ASSERT_TRUE(wait_status(QStringLiteral("second")));
    EXPECT_EQ(app->progress->value(), 60);

    app->set_busy(true);
    EXPECT_TRUE(app->is_busy) << "the flag itself changes at once";
    EXPECT_TRUE(app->backup_btn->isEnabled()) << "the buttons only when the update runs";
    ASSERT_TRUE(wait_busy());
    app->set_busy(false);
    ASSERT_TRUE(wait_idle());
}

TEST_F(JobFrameTest, ClosingDuringAJobAnsweredNoKeepsItRunning) {
    start_held_backup();
    dialogs.answers = {false};
    root->close();
    ASSERT_EQ(dialogs.of_kind(Kind::question).size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("Quit"));
    EXPECT_TRUE(dialogs.calls[0].text.contains(QStringLiteral("backup")));
    EXPECT_TRUE(root->isVisible());
    shell.release_browser();
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(app->status_var.get(), QStringLiteral("Backup complete"));
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(JobFrameTest, ClosingDuringABackupAnsweredYesStopsItAndLeavesNoPartialBackup) {
    start_held_backup();
    dialogs.answers = {true};
    root->close();
    EXPECT_TRUE(root->isVisible()) << "not before the job has ended";
    root->close();  // asking again while stopping changes nothing
    EXPECT_EQ(dialogs.of_kind(Kind::question).size(), 1u);
    shell.release_browser();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !root->isVisible(); }));
    EXPECT_FALSE(app->is_busy);
    EXPECT_TRUE(fs::is_empty(backup_root)) << "no cut-off backup passes for a real one";
    EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
}

TEST_F(JobFrameTest, ClosingDuringARestoreAnsweredYesStopsBeforeTheDataFolderIsTouched) {
    make_profile();
    write_file(backup_root / "Chrome_2025-01-01_00-00-00" / "Local State", "from the backup");
    start();
    shell.hold_browser();
    click(app->restore_latest_btn);
    ASSERT_TRUE(QTest::qWaitFor([this] { return shell.browser_end_waiting(); }));
    dialogs.answers = {true};
    root->close();
    EXPECT_TRUE(dialogs.calls[0].text.contains(QStringLiteral("restore")));
    shell.release_browser();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !root->isVisible(); }));
    EXPECT_EQ(read_file(chrome_dir / "Local State"), "{\"profile\": {}}");
}

TEST_F(JobFrameTest, ClosingWhenIdleAsksNothing) {
    start();
    root->close();
    EXPECT_FALSE(root->isVisible());
    EXPECT_TRUE(dialogs.calls.empty());
}

}  // namespace
}  // namespace larkspan::test
