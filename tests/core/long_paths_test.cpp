// A backup folder whose path is longer than the 260 characters Windows once allowed works
// like any other: every path the program touches takes the long form, the root included.
#include "store/text/path_text.h"
#include "support/core_fixture.h"
#include "support/sweep_trees.h"
#include "support/tree_contents.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Kind = FakeDialogs::Kind;

// A backup root well past 260 characters below `base`, its parents made (by the long name
// the test may use), the root itself not.
fs::path long_root_below(const fs::path& base) {
    fs::path root = base / "Backups";
    while (root.native().size() < 300) {
        root /= std::string(50, 'L');
    }
    fs::create_directories(extended(root));
    root /= "Chrome_Backups";
    return root;
}

using LongPathsTest = CoreTest;

TEST_F(LongPathsTest, ABackupFolderPastTheOldLimitIsListedRestoredAndDeleted) {
    const fs::path root = long_root_below(temp.path());
    write_file(location_file, store::utf8(root));
    make_profile();
    const auto profile = files_below(data_folder);
    start();
    EXPECT_TRUE(dialogs.calls.empty()) << "nothing to say at start-up";
    EXPECT_EQ(view.path, store::utf8(root));
    EXPECT_TRUE(fs::is_directory(extended(root))) << "made at start-up";

    click(Button::backup);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Backup complete");
    const auto listed = rows();
    ASSERT_EQ(listed.size(), 1u) << "the new backup is listed";
    const auto names = names_in(extended(root));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(test::backup_files(extended(root / names[0])), profile);

    write_file(data_folder / "Default" / "Preferences", "changed since");
    select_row(0);
    click(Button::restore_selected);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Restore complete");
    EXPECT_EQ(files_below(data_folder), profile) << "restored from it";

    click(Button::open_backup);
    EXPECT_EQ(shell.opened, std::vector<fs::path>{root});

    select_row(0);
    dialogs.answers.push_back(true);
    click(Button::delete_selected);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Backup deleted");
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(names_in(extended(root)).empty()) << "nothing of it left";
    EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
}

}  // namespace
}  // namespace larkspan::test
