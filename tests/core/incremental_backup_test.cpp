// Backups after the first link each file unchanged since the newest backup.
#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include "core/texts.h"
#include "store/backup/catalogue.h"
#include "store/fs/native_file_system.h"
#include "store/tree/folder_size.h"
#include "store/tree/tree_copy.h"
#include "support/core_fixture.h"
#include "support/sweep_trees.h"
#include "support/tree_contents.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;

// The backups the job made, oldest first.
std::vector<fs::path> made_backups(const fs::path& root) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(root)) {
        if (entry.path().filename().string().rfind("Chrome_2", 0) == 0 &&
            entry.path().filename().string() > "Chrome_2020") {
            found.push_back(entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

class IncrementalBackupTest : public CoreTest {
  protected:
    void back_up() {
        click(Button::backup);
        ASSERT_TRUE(wait_idle());
        ASSERT_EQ(view.status, "Backup complete");
    }
};

TEST_F(IncrementalBackupTest, ARepeatBackupLinksWhatIsUnchangedAndIsWholeByItself) {
    make_profile();
    // On Windows the read-only attribute is the permission bit, and it belongs to the file
    // all its links share.
    const fs::path read_only = fs::path("Default") / "Cookies";
    fs::permissions(data_folder / read_only,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const fs::perms bits = fs::status(data_folder / read_only).permissions();
    start();
    back_up();
    write_file(data_folder / "Default" / "Preferences", "{\"changed\": true}");
    back_up();
    const auto backups = made_backups(backup_root);
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_TRUE(same_file(backups[0] / "Default" / "Cookies", backups[1] / "Default" / "Cookies"));
    EXPECT_FALSE(
        same_file(backups[0] / "Default" / "Preferences", backups[1] / "Default" / "Preferences"));
    EXPECT_EQ(test::backup_files(backups[1]), files_below(data_folder));
    // Each row shows what a restore of it would copy.
    const auto shown = rows();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], text::list_entry(
                            backups[1].filename(),
                            *store::folder_size_bytes(store::native_file_system(), data_folder)));

    // Deleting the earlier backup leaves the later one whole.
    select_row(1);
    dialogs.answers = {true};
    click(Button::delete_selected);
    ASSERT_TRUE(wait_idle());
    EXPECT_FALSE(fs::exists(backups[0]));
    EXPECT_EQ(test::backup_files(backups[1]), files_below(data_folder));
    EXPECT_EQ(fs::status(backups[1] / read_only).permissions(), bits);
}

TEST_F(IncrementalBackupTest, OnlyANewestCompleteBackupOfThisProgramIsLinkedTo) {
    make_profile();
    // Folders holding the very same files, each but the last not one to link to.
    // Made by hand, with no manifest: a file is linked only where it is read-only there
    // and has the profile's bits, so the link changes nothing of that backup.
    fs::permissions(data_folder / "Default" / "Cookies",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const char* others[] = {"zzz by hand", ".larkspan-unfinished-Chrome_2030-01-01_00-00-00",
                            "Chrome_2029-01-01_00-00-00"};
    for (const char* name : others) {
        store::copy_with_progress(store::native_file_system(), data_folder, backup_root / name,
                                  [](const larkspan::store::CopyProgress&) {});
    }
    start();
    back_up();
    const auto backups = made_backups(backup_root);
    ASSERT_EQ(backups.size(), 2u) << "the one by hand and ours";
    const fs::path ours =
        backups[0].filename().string() == "Chrome_2029-01-01_00-00-00" ? backups[1] : backups[0];
    EXPECT_TRUE(same_file(ours / "Default" / "Cookies",
                          backup_root / "Chrome_2029-01-01_00-00-00" / "Default" / "Cookies"))
        << "linked to the newest backup of the program's own naming";
    for (const char* name : {"zzz by hand"}) {
        EXPECT_FALSE(
            same_file(ours / "Default" / "Cookies", backup_root / name / "Default" / "Cookies"));
    }
    EXPECT_FALSE(fs::exists(backup_root / ".larkspan-unfinished-Chrome_2030-01-01_00-00-00"))
        << "never linked to, and gone with this backup";
}

TEST_F(IncrementalBackupTest, ARestoreSharesNoFileWithAnyBackup) {
    make_profile();
    start();
    back_up();
    back_up();
    const auto backups = made_backups(backup_root);
    ASSERT_EQ(backups.size(), 2u);
    std::vector<std::map<std::string, std::string>> before;
    for (const auto& backup : backups) {
        before.push_back(files_below(backup));
    }
    click(Button::restore_latest);
    ASSERT_TRUE(wait_idle());
    ASSERT_EQ(view.status, "Restore complete");
    // The browser writes to its data folder: no backup may change with it.
    std::ofstream(data_folder / "Default" / "Cookies", std::ios::app) << "written by the browser";
    for (std::size_t i = 0; i < backups.size(); ++i) {
        EXPECT_EQ(files_below(backups[i]), before[i]);
        EXPECT_FALSE(
            same_file(data_folder / "Default" / "Cookies", backups[i] / "Default" / "Cookies"));
    }
}

TEST_F(IncrementalBackupTest, OnlyWhatIsCopiedNeedsRoom) {
    make_profile();
    start();
    back_up();
    write_file(data_folder / "Default" / "Preferences", std::string(100, 'p'));
    // Room for the changed file, far from enough for the whole profile.
    free_space = [](const fs::path&) { return std::uintmax_t{500}; };
    stop();
    start();
    back_up();
    EXPECT_EQ(made_backups(backup_root).size(), 2u);
    write_file(data_folder / "Default" / "Preferences", std::string(1000, 'p'));
    click(Button::backup);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Backup failed") << "a change larger than the room is refused";
    EXPECT_EQ(made_backups(backup_root).size(), 2u);
}

}  // namespace
}  // namespace larkspan::test
