#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <regex>

#include "jobs/backup_name.h"
#include "platform/local_time.h"
#include "support/file_times.h"
#include "support/larkspan_fixture.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Kind = FakeDialogs::Kind;
using Call = FakeDialogs::Call;

std::vector<fs::path> folders_in(const fs::path& root) {
    std::vector<fs::path> result;
    for (const auto& entry : fs::directory_iterator(root)) {
        result.push_back(entry.path().filename());
    }
    std::sort(result.begin(), result.end());
    return result;
}

class BackupJobTest : public LarkspanTest {
  protected:
    void expect_failed_job(const QString& status, const QString& title) {
        ASSERT_TRUE(wait_idle());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs.of_kind(Kind::error).empty(); }));
        EXPECT_EQ(app->status_var.get(), status);
        EXPECT_EQ(app->progress->value(), 0);
        const auto errors = dialogs.of_kind(Kind::error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].title, title);
        EXPECT_TRUE(errors[0].text.startsWith(QStringLiteral("An error occurred.\n\n")))
            << errors[0].text.toStdString();
        EXPECT_GT(errors[0].text.size(), 20);
        EXPECT_TRUE(app->restore_latest_btn->isEnabled()) << "the buttons come back";
    }
};

TEST_F(BackupJobTest, CopiesTheProfileIntoAFolderNamedFromTheLocalTime) {
    make_profile();
    set_file_times(chrome_dir / "Default" / "Cookies", odd_times(1));
    fs::permissions(chrome_dir / "Local State", fs::perms::owner_read | fs::perms::group_read);
    write_file(backup_root / "Chrome_2000-01-01_00-00-00" / "old", "older backup");
    start();
    const std::string before = backup_folder_name(platform::local_time_now());
    shell.hold_browser();
    click(app->backup_btn);
    ASSERT_TRUE(wait_busy());
    EXPECT_TRUE(wait_status(QStringLiteral("Closing Chrome...")));
    EXPECT_FALSE(app->delete_btn->isEnabled());
    shell.release_browser();
    ASSERT_TRUE(wait_idle());
    const std::string after = backup_folder_name(platform::local_time_now());

    EXPECT_EQ(app->status_var.get(), QStringLiteral("Backup complete"));
    EXPECT_EQ(app->progress->value(), 100);
    EXPECT_EQ(shell.browser_ends, 1);
    const auto folders = folders_in(backup_root);
    ASSERT_EQ(folders.size(), 2u);
    const std::string made = folders[1].string();
    EXPECT_TRUE(std::regex_match(made, std::regex(R"(Chrome_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d)")))
        << made;
    EXPECT_LE(before, made);
    EXPECT_LE(made, after);

    const fs::path dest = backup_root / made;
    EXPECT_EQ(file_times(dest / "Default" / "Cookies"), odd_times(1));
    EXPECT_EQ(fs::status(dest / "Local State").permissions(),
              fs::status(chrome_dir / "Local State").permissions());
    EXPECT_EQ(read_file(dest / "Default" / "Cookies"), std::string(3000, 'c'));
    EXPECT_EQ(read_file(dest / "Local State"), "{\"profile\": {}}");
    EXPECT_FALSE(fs::exists(dest / "User Data")) << "the content, not the folder itself";
    ASSERT_EQ(rows().size(), 2);
    EXPECT_EQ(rows()[0], QString::fromStdString(made) + QStringLiteral(" [2.9 KB]"));
}

TEST_F(BackupJobTest, MissingProfileStartsNoJob) {
    start();
    click(app->backup_btn);
    EXPECT_EQ(dialogs.calls,
              (std::vector<Call>{{Kind::error, QStringLiteral("Chrome Not Found"),
                                  QStringLiteral("Chrome User Data folder was not found:\n\n") +
                                      QString::fromStdString(chrome_dir.string())}}));
    EXPECT_FALSE(app->is_busy);
    QTest::qWait(20);
    EXPECT_EQ(shell.browser_ends, 0);
    EXPECT_EQ(app->status_var.get(), QStringLiteral("Ready."));
}

TEST_F(BackupJobTest, BackupRootThatIsAPlainFileFailsTheJob) {
    make_profile();
    start();
    fs::remove_all(backup_root);
    write_file(backup_root, "a plain file where the root goes");
    click(app->backup_btn);
    expect_failed_job(QStringLiteral("Backup failed"), QStringLiteral("Backup Failed"));
    EXPECT_EQ(read_file(backup_root), "a plain file where the root goes");
}

TEST_F(BackupJobTest, BackupRootInsideTheProfileIsRefused) {
    make_profile();
    write_file(location_file, (chrome_dir / "Backups").string());
    start();
    click(app->backup_btn);
    expect_failed_job(QStringLiteral("Backup failed"), QStringLiteral("Backup Failed"));
    EXPECT_TRUE(fs::is_empty(chrome_dir / "Backups")) << "nothing copied into itself";
    EXPECT_EQ(read_file(chrome_dir / "Default" / "Cookies"), std::string(3000, 'c'));
}

TEST_F(BackupJobTest, MissingRootIsCreatedAndTheNewBackupIsTheOnlyRow) {
    make_profile();
    write_file(backup_root / "Chrome_2000-01-01_00-00-00" / "f", "x");
    start();
    fs::remove_all(backup_root);
    click(app->backup_btn);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(app->status_var.get(), QStringLiteral("Backup complete"));
    EXPECT_EQ(rows().size(), 1);
    EXPECT_EQ(folders_in(backup_root).size(), 1u);
}

TEST_F(BackupJobTest, TwoBackupsInOneSecondKeepBoth) {
    make_profile();
    start();
    for (int i = 0; i < 2; ++i) {
        click(app->backup_btn);
        ASSERT_TRUE(wait_idle());
        EXPECT_EQ(app->status_var.get(), QStringLiteral("Backup complete"));
    }
    const auto folders = folders_in(backup_root);
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_NE(folders[0], folders[1]);
    for (const auto& folder : folders) {
        EXPECT_EQ(read_file(backup_root / folder / "Default" / "Cookies"), std::string(3000, 'c'));
    }
}

TEST(BackupName, FormatsTheLocalTime) {
    std::tm time{};
    time.tm_year = 2025 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 31;
    time.tm_hour = 8;
    time.tm_min = 5;
    time.tm_sec = 9;
    EXPECT_EQ(backup_folder_name(time), "Chrome_2025-01-31_08-05-09");
    time.tm_hour = 23;
    time.tm_mon = 11;
    EXPECT_EQ(backup_folder_name(time), "Chrome_2025-12-31_23-05-09");
}

TEST(BackupName, ATakenNameWaitsForTheNextSecond) {
    const TempDir temp;
    // Take this second's name and the next, so a fresh name must come from a later second.
    const auto now = platform::local_time_now();
    fs::create_directory(temp / backup_folder_name(now));
    const fs::path chosen = unused_backup_folder(temp.path());
    EXPECT_FALSE(fs::exists(chosen));
    EXPECT_GT(chosen.filename().string(), backup_folder_name(now));
}

}  // namespace
}  // namespace larkspan::test
