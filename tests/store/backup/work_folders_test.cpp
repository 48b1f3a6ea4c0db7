/*
 * Follows backup folders through their life in a real temporary directory: claimed and filled
 * under a work name, completed under a dated name, or removed when dropped, left over or deleted.
 * The tests judge by what stands on the disk afterwards, usually the exact list of names, so a
 * stray lock file or work folder fails them too. Claims are files taken through FileLock, and
 * holding one is how a test plays another program at work.
 */
#include "store/backup/work_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "store/backup/catalogue.h"
#include "store/fault/error.h"
#include "store/fs/file_lock.h"
#include "store/fs/native_file_system.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::names_in;
using test::TempDir;

// The whole name must match, so a work name such as
// .larkspan-unfinished-Chrome_2020-01-01_00-00-00 fails. Only the digit pattern is checked, not
// whether the date exists.
bool is_backup_name(const std::string& name) {
    return std::regex_match(name, std::regex(R"(Chrome_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d)"));
}

TEST(UnfinishedBackup, IsNeverListedAndBecomesABackupOnlyWhenComplete) {
    const TempDir root;
    // Kept outside the block so that the checks run after the destructor, which must leave a
    // completed backup in place.
    fs::path made;
    {
        UnfinishedBackup unfinished(native_file_system(), root.path(), "Chrome");
        test::write_file(unfinished.folder() / "Local State", "{}");
        EXPECT_TRUE(list_backups(native_file_system(), root.path(), "Chrome").empty())
            << "not while unfinished";
        EXPECT_TRUE(is_work_folder_name(unfinished.folder().filename()));
        made = unfinished.complete();
    }
    EXPECT_TRUE(is_backup_name(made.filename().string())) << made;
    EXPECT_EQ(names_in(root.path()), std::vector<std::string>{made.filename().string()})
        << "no claim or unfinished folder left";
    EXPECT_EQ(test::read_file(made / "Local State"), "{}");
}

TEST(UnfinishedBackup, IsRemovedWhenDroppedUnfinished) {
    const TempDir root;
    {
        UnfinishedBackup unfinished(native_file_system(), root.path(), "Chrome");
        // Nested one level down, so the removal has to take a whole tree and not just an empty
        // folder.
        test::write_file(unfinished.folder() / "Default" / "Cookies", "part of a copy");
    }
    EXPECT_TRUE(names_in(root.path()).empty());
}

TEST(UnfinishedBackup, TwoAtOnceGetTwoNames) {
    const TempDir root;
    UnfinishedBackup first(native_file_system(), root.path(), "Chrome");
    UnfinishedBackup second(native_file_system(), root.path(),
                            "Chrome");  // the same second: waits for the next
    EXPECT_NE(first.folder(), second.folder());
    // Completed in the opposite order to their creation, so neither may depend on the other having
    // finished.
    const fs::path second_made = second.complete();
    const fs::path first_made = first.complete();
    EXPECT_NE(first_made, second_made);
    EXPECT_EQ(list_backups(native_file_system(), root.path(), "Chrome").size(), 2u);
}

TEST(UnfinishedBackup, ANameTakenMeanwhileMovesToALaterSecond) {
    const TempDir root;
    UnfinishedBackup unfinished(native_file_system(), root.path(), "Chrome");
    // Cutting the prefix off the work name leaves the dated name this backup is due to get, which
    // the next step occupies.
    const std::string claimed =
        unfinished.folder().filename().string().substr(std::string(".larkspan-unfinished-").size());
    test::write_file(root / claimed / "someone else's", "kept");  // made by hand meanwhile
    const fs::path made = unfinished.complete();
    // Both names share the prefix and have fixed-width digits, so comparing them as text compares
    // their times.
    EXPECT_GT(made.filename().string(), claimed);
    EXPECT_EQ(test::read_file(root / claimed / "someone else's"), "kept");
}

TEST(WorkFolders, LeftoversGoUnlessARunningProgramHoldsThem) {
    const TempDir root;
    test::write_file(root / "Chrome_2020-01-01_00-00-00" / "f", "a backup");
    test::write_file(root / ".larkspan-unfinished-Chrome_2021-01-01_00-00-00" / "f", "cut off");
    // A claim file with no folder beside it and nobody holding it, which must go as well.
    test::write_file(root / ".larkspan-unfinished-Chrome_2022-01-01_00-00-00.lock", "");
    test::write_file(root / ".larkspan-deleting-Chrome_2019-01-01_00-00-00" / "f", "half gone");
    test::write_file(root / ".larkspan-unfinished-Chrome_2030-01-01_00-00-00" / "f", "at work");
    // Has to stay in scope past remove_leftovers: the held lock is all that sets the 2030 folder
    // apart from the 2021 one.
    const auto held = FileLock::try_take(
        native_file_system(), root / ".larkspan-unfinished-Chrome_2030-01-01_00-00-00.lock");
    ASSERT_TRUE(held);
    remove_leftovers(native_file_system(), root.path());
    const std::vector<std::string> expected{".larkspan-unfinished-Chrome_2030-01-01_00-00-00",
                                            "Chrome_2020-01-01_00-00-00"};
    auto names = names_in(root.path());
    names.erase(std::remove(names.begin(), names.end(),
                            ".larkspan-unfinished-Chrome_2030-01-01_00-00-00.lock"),
                names.end());  // the held claim's file, where the system shows it
    EXPECT_EQ(names, expected);
}

// Holders let go by removing the claim's file; a taker that opened it just before must not
// hold a claim beside the one who makes the next file.
TEST(WorkFolders, AClaimIsNeverHeldTwice) {
    const TempDir root;
    const fs::path claim = root / "claim.lock";
    // Counts holders apart from the lock under test, so two at once are seen even if the lock
    // itself lets both in.
    std::atomic<int> holders{0};
    std::atomic<bool> twice{false};
    std::vector<std::thread> takers;
    for (int t = 0; t < 4; ++t) {
        takers.emplace_back([&] {
            for (int i = 0; i < 3000 && !twice; ++i) {
                // A failed take is simply a lost turn; the loop goes on to the next try.
                if (const auto held = FileLock::try_take(native_file_system(), claim)) {
                    if (++holders > 1) {
                        twice = true;
                    }
                    // Gives the other threads a chance to run while the claim is held, which makes
                    // an overlap more likely to be caught.
                    std::this_thread::yield();
                    // Must come before held is destroyed at the end of this block; otherwise the
                    // next rightful holder could count 2 and report a false overlap.
                    --holders;
                }
            }
        });
    }
    for (auto& taker : takers) {
        taker.join();
    }
    EXPECT_FALSE(twice);
}

TEST(WorkFolders, DeletingTakesTheBackupOutOfTheListFirst) {
    const TempDir root;
    test::write_file(root / "Chrome_2020-01-01_00-00-00" / "Default" / "Cookies", "c");
    test::write_file(root / "kept elsewhere" / "f", "precious");
    // Creating a link may fail on some systems; the link checks are then skipped and the rest of
    // the test still holds.
    const bool linked =
        test::try_create_directory_link(root / "kept elsewhere", root / "Chrome_2021-linked");
    delete_backup(native_file_system(), root / "Chrome_2020-01-01_00-00-00");
    if (linked) {
        // Deleting the link must remove the link alone and not reach through it into the folder it
        // points to.
        delete_backup(native_file_system(), root / "Chrome_2021-linked");
        EXPECT_EQ(test::read_file(root / "kept elsewhere" / "f"), "precious");
    }
    EXPECT_EQ(names_in(root.path()), std::vector<std::string>{"kept elsewhere"});
    try {
        // Must throw: returning normally reaches the failure below, and an exception other than
        // Error escapes the catch and fails the test.
        delete_backup(native_file_system(), root / "Chrome_1999-01-01_00-00-00");
        ADD_FAILURE() << "a folder that is not there is no deletion";
    } catch (const Error& error) {
        EXPECT_TRUE(error.is<fault::BackupMissing>()) << "gone, as another program leaves it";
    }
}

}  // namespace
}  // namespace larkspan::store
