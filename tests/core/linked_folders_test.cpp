// A profile folder moved to another disk and linked back, as users move data: a backup
// keeps the link and says that what it leads to is not in it; a restore puts the link back.
#include "support/core_fixture.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Kind = FakeDialogs::Kind;

TEST_F(CoreTest, ALinkedFolderIsBackedUpAndRestoredAsALink) {
    make_profile();
    const fs::path moved = temp / "Other disk" / "Default";
    write_file(moved / "Bookmarks", "on the other disk");
    fs::remove_all(data_folder / "Default");
    if (!try_create_directory_link(moved, data_folder / "Default")) {
        GTEST_SKIP() << "this system does not allow symbolic links here";
    }
    start();
    click(Button::backup);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Backup complete, contents of 1 linked folder not included");
    auto warnings = dialogs.of_kind(Kind::warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].title, "Files Skipped");
    EXPECT_NE(warnings[0].text.find("Default: a link to " + moved.string()), std::string::npos)
        << warnings[0].text;
    const auto names = names_in(backup_root);
    ASSERT_EQ(names.size(), 1u);
    const fs::path backup = backup_root / names[0];
    ASSERT_TRUE(fs::is_symlink(backup / "Default")) << "a link, not an empty folder";
    EXPECT_EQ(fs::read_symlink(backup / "Default"), moved);

    // The link is replaced by a folder of the same name; the restore puts the link back and
    // leaves what it leads to as it is.
    fs::remove(data_folder / "Default");
    write_file(data_folder / "Default" / "Bookmarks", "made since");
    dialogs.calls.clear();
    click(Button::restore_latest);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Restore complete, contents of 1 linked folder not restored");
    warnings = dialogs.of_kind(Kind::warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].text.find("Default: a link to " + moved.string()), std::string::npos)
        << warnings[0].text;
    ASSERT_TRUE(fs::is_symlink(data_folder / "Default"));
    EXPECT_EQ(fs::read_symlink(data_folder / "Default"), moved);
    // The data folder from before goes after the restore, its link as a link.
    EXPECT_TRUE(wait_for([&] {
        return names_in(data_folder.parent_path()) == std::vector<std::string>{"User Data"};
    }));
    EXPECT_EQ(files_below(moved),
              (std::map<std::string, std::string>{{"Bookmarks", "on the other disk"}}));
}

}  // namespace
}  // namespace larkspan::test
