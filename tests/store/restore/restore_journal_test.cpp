#include "store/restore/restore_journal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "store/fs/native_file_system.h"
#include "support/fault_file_system.h"
#include "support/temp_dir.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;

class RestoreJournalTest : public ::testing::Test {
  protected:
    test::TempDir temp;
    const fs::path data = temp / "User Data";
    const fs::path path = temp / "User Data.larkspan-journal";
};

// Each journal replaces the one before: the longest is written first.
TEST_F(RestoreJournalTest, SaysWhatWasRecordedAsFarAsItGot) {
    EXPECT_EQ(read_restore_journal(native_file_system(), data), std::nullopt);
    const platform::FileIdentity copy{7, 123456789012};
    const platform::FileIdentity previous{7, 42};
    for (const int steps : {3, 2, 1, 0}) {
        SCOPED_TRACE(steps);
        {
            // Closed before it is read, as when the program that wrote it ended: Windows
            // lets no one read a file while it is open for writing.
            RestoreJournal journal(native_file_system(), data);
            if (steps >= 1) {
                journal.record_copy(copy);
            }
            if (steps >= 2) {
                journal.record_swap(previous);
            }
            if (steps >= 3) {
                journal.record_swap_done();
            }
        }
        const auto facts = read_restore_journal(native_file_system(), data);
        ASSERT_TRUE(facts);
        EXPECT_TRUE(facts->ours);
        EXPECT_EQ(facts->copy, steps >= 1 ? std::optional(copy) : std::nullopt);
        EXPECT_EQ(facts->swap_begun, steps >= 2);
        EXPECT_EQ(facts->previous, steps >= 2 ? std::optional(previous) : std::nullopt);
        EXPECT_EQ(facts->swap_done, steps >= 3);
    }
    remove_restore_journal(native_file_system(), data);
    EXPECT_FALSE(fs::exists(path));
}

// A journal cut off by a crash holds whole lines and perhaps a part of one; a file of that
// name the program did not write is no journal.
TEST_F(RestoreJournalTest, ReadsWholeLinesOnlyAndKnowsItsOwn) {
    const std::string header = "larkspan restore journal 1\n";
    struct Case {
        const char* what;
        std::string text;
        bool ours;
        bool copy;
        bool swap_begun;
    };
    const Case cases[] = {
        {"empty: cut off before its first line", "", true, false, false},
        {"a part of its first line", "larkspan rest", true, false, false},
        {"the copy's line cut off", header + "copy 7 12", true, false, false},
        {"the copy's line whole", header + "copy 7 12\n", true, true, false},
        {"the swap's line cut off", header + "copy 7 12\nswap 7 1", true, true, false},
        {"no data folder to set aside", header + "copy 7 12\nswap none\n", true, true, true},
        {"a swap before any copy", header + "swap 7 1\ncopy 7 12\n", true, false, false},
        {"garbage in a line", header + "copy 7 x12\n", true, false, false},
        {"someone else's file", "my notes\n", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::write_file(path, c.text);
        const auto facts = read_restore_journal(native_file_system(), data);
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->ours, c.ours);
        EXPECT_EQ(facts->copy.has_value(), c.copy);
        EXPECT_EQ(facts->swap_begun, c.swap_begun);
        EXPECT_FALSE(facts->previous);
    }
    fs::remove(path);
    fs::create_directories(path);
    EXPECT_FALSE(read_restore_journal(native_file_system(), data)->ours) << "a folder is none";
}

TEST_F(RestoreJournalTest, AJournalThatCannotBeWrittenOrReadIsAFailure) {
    test::FaultFileSystem full(native_file_system(),
                               {.nth = 1,
                                .kind = test::Call::write,
                                .error = std::make_error_code(std::errc::no_space_on_device)});
    EXPECT_THROW(RestoreJournal(full, data), fs::filesystem_error);
    test::write_file(path, "larkspan restore journal 1\n");
    test::FaultFileSystem unreadable(native_file_system(), {.nth = 1, .kind = test::Call::read});
    EXPECT_THROW(read_restore_journal(unreadable, data), fs::filesystem_error);
}

}  // namespace
}  // namespace larkspan::store
