/*
 * Builds a small tree with files at three depths, an empty folder and a large file outside it,
 * then compares folder_size_bytes with sums worked out by hand. The tree is built anew for each
 * test, so a test may add links or take permissions away without disturbing the others.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/fs/native_file_system.h"
#include "store/tree/folder_size.h"
#include "support/temp_dir.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

class FolderSize : public ::testing::Test {
  protected:
    void SetUp() override {
        test::write_file(temp / "tree" / "a", std::string(1000, 'a'));
        test::write_file(temp / "tree" / "sub" / "b", std::string(234, 'b'));
        test::write_file(temp / "tree" / "sub" / "deeper" / "c", std::string(1, 'c'));
        fs::create_directories(temp / "tree" / "empty");
        // It shows in the sum how often it was reached: entering the folder link as well would
        // give 101,235 instead of 51,235.
        test::write_file(temp / "outside" / "big", std::string(50'000, 'x'));
    }

    TempDir temp;
};

TEST_F(FolderSize, SumsEveryFileBelow) {
    EXPECT_EQ(folder_size_bytes(native_file_system(), temp / "tree"), 1235u);
    EXPECT_EQ(folder_size_bytes(native_file_system(), temp / "tree" / "empty"), 0u);
    EXPECT_EQ(folder_size_bytes(native_file_system(), temp / "missing"), 0u);
}

TEST_F(FolderSize, FollowsFileLinksButNotFolderLinks) {
    if (!test::try_create_file_link(temp / "outside" / "big", temp / "tree" / "file link") ||
        !test::try_create_directory_link(temp / "outside", temp / "tree" / "folder link") ||
        !test::try_create_file_link(temp / "nothing", temp / "tree" / "dangling")) {
        GTEST_SKIP() << "this system does not allow symbolic links here";
    }
    // The file link counts its target; the folder link is not entered; the dangling link
    // cannot be sized and is skipped.
    EXPECT_EQ(folder_size_bytes(native_file_system(), temp / "tree"), 1235u + 50'000u);
}

TEST_F(FolderSize, SkipsFoldersItCannotList) {
    if (!test::permission_bits_bind()) {
        GTEST_SKIP() << "permission bits do not bind here";
    }
    // Neither b (234) nor c (1) can be reached now, which leaves a's 1,000 of the 1,235 bytes.
    fs::permissions(temp / "tree" / "sub", fs::perms::none);
    EXPECT_EQ(folder_size_bytes(native_file_system(), temp / "tree"), 1000u);
    // Given back so that what is below can be reached and deleted again.
    fs::permissions(temp / "tree" / "sub", fs::perms::owner_all);
}

}  // namespace
}  // namespace larkspan::store
