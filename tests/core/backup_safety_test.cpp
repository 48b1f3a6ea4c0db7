#include <algorithm>
#include <atomic>
#include <functional>
#include <string>

#include "store/fault/stopped.h"
#include "support/core_fixture.h"
#include "support/sweep_trees.h"
#include "support/test_machine.h"
#include "support/tree_contents.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Kind = FakeDialogs::Kind;

class BackupSafetyTest : public CoreTest {
  protected:
    void SetUp() override {
        make_profile();
        for (int i = 0; i < 100; ++i) {
            write_file(data_folder / "Default" / "Storage" / std::to_string(i),
                       std::string(500, 'x'));
        }
        write_file(backup_root / older / "Local State", "older");
    }

    const std::string older = "Chrome_2000-01-01_00-00-00";
};

TEST_F(BackupSafetyTest, WhatCannotBeCopiedIsNamedAndTheRestIsBackedUp) {
    const fs::path cookies = fs::path("Default") / "Cookies";
    const fs::path cache = fs::path("Default") / "Storage";
    struct Case {
        const char* what;
        Fault fault;
        fs::path left_out;
        std::errc error;
    };
    // Every listing of that folder of the data folder fails, not that of the copy.
    const Fault unlistable{.nth = 1,
                           .kind = Call::list,
                           .path = data_folder / cache,
                           .error = std::make_error_code(std::errc::permission_denied),
                           .onwards = true};
    const Case cases[] = {
        {"a file's write fails, once its data is written",
         fail_on(Call::close, cookies, std::errc::file_too_large), cookies,
         std::errc::file_too_large},
        {"a folder cannot be listed", unlistable, cache, std::errc::permission_denied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fault = c.fault;
        dialogs.calls.clear();
        start();
        click(Button::backup);
        ASSERT_TRUE(wait_idle());
        EXPECT_EQ(view.status, "Backup complete, 1 file skipped");
        const auto warnings = dialogs.of_kind(Kind::warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].title, "Files Skipped");
        EXPECT_NE(warnings[0].text.find(c.left_out.string() + ": " +
                                        std::make_error_code(c.error).message()),
                  std::string::npos)
            << warnings[0].text;
        const auto names = names_in(backup_root);
        ASSERT_EQ(names.size(), 2u);
        const fs::path made = backup_root / names[1];
        EXPECT_TRUE(!fs::exists(made / c.left_out) || fs::is_empty(made / c.left_out))
            << "nothing of it in the backup, rather than a part";
        EXPECT_EQ(read_file(made / "Local State"), "{\"profile\": {}}");
        EXPECT_EQ(rows().size(), 2u);
        stop();
        clear(made);
    }
}

TEST_F(BackupSafetyTest, FailuresAndStopsLeaveNothingThatLooksLikeABackup) {
    // The first thing a backup writes into its root: the claim on its unfinished folder.
    const Fault root_refuses{
        .nth = 1,
        .kind = Call::lock,
        .on = [this](const fs::path& path) { return path.parent_path() == backup_root; },
        .error = std::make_error_code(std::errc::permission_denied)};
    std::vector<FailingJob> cases = failures_of_every_copy(text::backup_job, 30);
    cases.insert(cases.end(),
                 {
                     {"the backup folder refuses to be written to",
                      root_refuses,
                      {},
                      {},
                      "Backup failed",
                      "The backup folder cannot be written to (" +
                          std::make_error_code(std::errc::permission_denied).message() +
                          "): " + backup_root.string(),
                      true},
                     {"the disk turns read-only",
                      fail_from(Call::close, 5, std::errc::read_only_file_system),
                      {},
                      {},
                      "Backup failed",
                      std::make_error_code(std::errc::read_only_file_system).message(),
                      true},
                 });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(run_failing_job(Button::backup, "Backup Failed", c));
        EXPECT_EQ(names_in(backup_root), std::vector<std::string>{older})
            << "no unfinished folder, no claim";
        EXPECT_EQ(rows().size(), 1u);
        stop();
    }
}

TEST_F(BackupSafetyTest, ABackupFolderThatRefusesToBeWrittenToIsSaidAsSuch) {
    if (!permission_bits_bind()) {
        GTEST_SKIP() << "permission bits do not keep this process out";
    }
    fs::permissions(backup_root, fs::perms::owner_read | fs::perms::owner_exec);
    start();
    click(Button::backup);
    ASSERT_TRUE(wait_idle());
    settle();
    EXPECT_EQ(view.status, "Backup failed");
    const auto errors = dialogs.of_kind(Kind::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "An error occurred.\n\nThe backup folder cannot be written to (" +
                                  std::make_error_code(std::errc::permission_denied).message() +
                                  "): " + backup_root.string() +
                                  "\n\nChoose a folder you can write to.");
    fs::permissions(backup_root, fs::perms::owner_all);
    EXPECT_EQ(names_in(backup_root), std::vector<std::string>{older});
}

TEST_F(BackupSafetyTest, TwoProgramsBackingUpIntoOneRootInOneSecondKeepBoth) {
    start();
    FakeView other_view;
    FakeDialogs other_dialogs;
    FakeShell other_shell;
    WindowPresenter other(other_view, other_dialogs, other_shell, queue, machine_of(places()));
    click(Button::backup);
    other_view.click(other, Button::backup);
    ASSERT_TRUE(wait_for([&] {
        return !app->busy() && !other.busy() && queue.empty() && view.all_enabled(true) &&
               other_view.all_enabled(true);
    }));
    EXPECT_EQ(view.status, "Backup complete");
    EXPECT_EQ(other_view.status, "Backup complete");
    const auto names = names_in(backup_root);
    ASSERT_EQ(names.size(), 3u) << "two new backups beside the older one";
    for (const auto& name : {names[1], names[2]}) {
        EXPECT_EQ(read_file(backup_root / name / "Default" / "Cookies"), std::string(3000, 'c'));
    }
}

TEST_F(BackupSafetyTest, LeftoversAreNeverListedNorRestoredAndGoWithTheNextBackup) {
    write_file(backup_root / ".larkspan-unfinished-Chrome_2030-01-01_00-00-00" / "Local State",
               "a part of a backup cut off");
    write_file(backup_root / ".larkspan-deleting-Chrome_2031-01-01_00-00-00" / "Local State",
               "a part of a deleted backup");
    start();
    EXPECT_EQ(rows(), std::vector<std::string>{older + " [5.0 B]"});
    click(Button::restore_latest);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(read_file(data_folder / "Local State"), "older") << "the real backup";
    click(Button::backup);
    ASSERT_TRUE(wait_idle());
    const auto names = names_in(backup_root);
    ASSERT_EQ(names.size(), 2u) << "the leftovers are gone";
    EXPECT_EQ(names[0], older);
}

}  // namespace
}  // namespace larkspan::test
