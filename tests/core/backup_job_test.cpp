#include <algorithm>
#include <regex>
#include <string>

#include "platform/local_time.h"
#include "store/backup/backup_name.h"
#include "store/backup/manifest_file.h"
#include "store/fs/native_file_system.h"
#include "support/core_fixture.h"
#include "support/file_times.h"
#include "support/tree_contents.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Kind = FakeDialogs::Kind;
using Call = FakeDialogs::Call;

class BackupJobTest : public CoreTest {
  protected:
    void expect_failed_job() {
        ASSERT_TRUE(wait_idle());
        const auto errors = wait_errors();
        EXPECT_EQ(view.status, "Backup failed");
        EXPECT_EQ(view.progress, 0);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].title, "Backup Failed");
        EXPECT_EQ(errors[0].text.rfind("An error occurred.\n\n", 0), 0u) << errors[0].text;
        EXPECT_GT(errors[0].text.size(), 20u);
        EXPECT_TRUE(view.all_enabled(true)) << "the buttons come back";
    }
};

TEST_F(BackupJobTest, CopiesTheProfileIntoAFolderNamedFromTheLocalTime) {
    make_profile();
    set_file_times(data_folder / "Default" / "Cookies", odd_times(1));
    fs::permissions(data_folder / "Local State", fs::perms::owner_read | fs::perms::group_read);
    write_file(backup_root / "Chrome_2000-01-01_00-00-00" / "old", "older backup");
    start();
    using std::chrono::system_clock;
    const auto started = std::chrono::floor<std::chrono::seconds>(system_clock::now());
    const std::string before = store::backup_folder_name("Chrome", platform::local_time_now());
    shell.hold_browser();
    click(Button::backup);
    ASSERT_TRUE(wait_busy());
    EXPECT_TRUE(wait_status("Closing Chrome..."));
    shell.release_browser();
    ASSERT_TRUE(wait_idle());
    const std::string after = store::backup_folder_name("Chrome", platform::local_time_now());

    EXPECT_EQ(view.status, "Backup complete");
    EXPECT_EQ(view.progress, 100);
    EXPECT_EQ(shell.browser_ends, 1);
    const auto folders = names_in(backup_root);
    ASSERT_EQ(folders.size(), 2u);
    const std::string made = folders[1];
    EXPECT_TRUE(std::regex_match(made, std::regex(R"(Chrome_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d)")))
        << made;
    EXPECT_LE(before, made);
    EXPECT_LE(made, after);
    // Its manifest says when it was made, in UTC: the moment whose local time names it.
    const auto head = store::read_manifest_head(store::native_file_system(), backup_root / made);
    ASSERT_TRUE(head.made);
    EXPECT_LE(started, *head.made);
    EXPECT_LE(*head.made, system_clock::now());
    EXPECT_EQ(store::backup_folder_name(
                  "Chrome", platform::local_time_at(system_clock::to_time_t(*head.made))),
              made);

    const fs::path dest = backup_root / made;
    EXPECT_EQ(file_times(dest / "Default" / "Cookies"), odd_times(1));
    EXPECT_EQ(fs::status(dest / "Local State").permissions(),
              fs::status(data_folder / "Local State").permissions());
    EXPECT_EQ(read_file(dest / "Default" / "Cookies"), std::string(3000, 'c'));
    EXPECT_EQ(read_file(dest / "Local State"), "{\"profile\": {}}");
    EXPECT_FALSE(fs::exists(dest / "User Data")) << "the content, not the folder itself";
    EXPECT_EQ(rows()[0], made + " [2.9 KB]");
}

TEST_F(BackupJobTest, StatusAndProgressFollowTheCopy) {
    // 120 files: a status every 50, and a percentage posted only when it changes.
    for (int i = 0; i < 120; ++i) {
        write_file(data_folder / "Default" / ("f" + std::to_string(i)), "x");
    }
    start();
    std::vector<std::string> statuses;
    click(Button::backup);
    ASSERT_TRUE(wait_for([&] {
        if (statuses.empty() || statuses.back() != view.status) {
            statuses.push_back(view.status);
        }
        return !app->busy() && view.all_enabled(true);
    }));
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Ready.", "Closing Chrome...", "Backing up...",
                                        "Copied 50 of 120 files...", "Copied 100 of 120 files...",
                                        "Backup complete"}));
    ASSERT_FALSE(view.progress_shown.empty());
    EXPECT_EQ(view.progress_shown.front(), 0);
    EXPECT_EQ(view.progress_shown.back(), 100);
    EXPECT_TRUE(std::is_sorted(view.progress_shown.begin() + 1, view.progress_shown.end()));
    EXPECT_EQ(std::adjacent_find(view.progress_shown.begin() + 1, view.progress_shown.end()),
              view.progress_shown.end())
        << "no percentage is posted twice";
    EXPECT_LE(view.progress_shown.size(), 2u + 100u);
}

TEST_F(BackupJobTest, MissingProfileStartsNoJob) {
    start();
    click(Button::backup);
    EXPECT_EQ(
        dialogs.calls,
        (std::vector<Call>{{Kind::error, "Chrome Not Found",
                            "Chrome User Data folder was not found:\n\n" + data_folder.string()}}));
    EXPECT_FALSE(app->busy());
    settle();
    EXPECT_EQ(shell.browser_ends, 0);
    EXPECT_EQ(view.status, "Ready.");
}

TEST_F(BackupJobTest, BackupRootThatIsAPlainFileFailsTheJob) {
    make_profile();
    start();
    fs::remove_all(backup_root);
    write_file(backup_root, "a plain file where the root goes");
    click(Button::backup);
    expect_failed_job();
    EXPECT_EQ(read_file(backup_root), "a plain file where the root goes");
}

TEST_F(BackupJobTest, BackupRootInsideTheProfileIsNeitherMadeNorUsed) {
    make_profile();
    write_file(location_file, (data_folder / "Backups").string());
    start();
    const auto errors = wait_errors();
    ASSERT_EQ(errors.size(), 1u) << "said at start-up";
    EXPECT_NE(errors[0].text.find("Chrome User Data"), std::string::npos) << errors[0].text;
    EXPECT_FALSE(fs::exists(data_folder / "Backups")) << "nothing made inside the data folder";
    dialogs.calls.clear();
    click(Button::backup);
    expect_failed_job();
    EXPECT_FALSE(fs::exists(data_folder / "Backups"));
    EXPECT_EQ(shell.browser_ends, 0) << "refused before the browser is ended";
    EXPECT_EQ(read_file(data_folder / "Default" / "Cookies"), std::string(3000, 'c'));
}

TEST_F(BackupJobTest, MissingRootIsCreatedAndTheNewBackupIsTheOnlyRow) {
    make_profile();
    write_file(backup_root / "Chrome_2000-01-01_00-00-00" / "f", "x");
    start();
    fs::remove_all(backup_root);
    click(Button::backup);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Backup complete");
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(names_in(backup_root).size(), 1u);
}

TEST_F(BackupJobTest, TwoBackupsInOneSecondKeepBoth) {
    make_profile();
    start();
    for (int i = 0; i < 2; ++i) {
        click(Button::backup);
        ASSERT_TRUE(wait_idle());
        EXPECT_EQ(view.status, "Backup complete");
    }
    const auto folders = names_in(backup_root);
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
    EXPECT_EQ(store::backup_folder_name("Chrome", time), "Chrome_2025-01-31_08-05-09");
    time.tm_hour = 23;
    time.tm_mon = 11;
    EXPECT_EQ(store::backup_folder_name("Chrome", time), "Chrome_2025-12-31_23-05-09");
}

}  // namespace
}  // namespace larkspan::test
