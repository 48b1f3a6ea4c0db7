#include "store/restore/data_folder_use.h"

#include <gtest/gtest.h>

#include <optional>

#include "store/fault/error.h"
#include "store/fs/native_file_system.h"
#include "support/fault_file_system.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using Kind = DataFolderUse::Kind;

class DataFolderUseTest : public ::testing::Test {
  protected:
    std::unique_ptr<DataFolderUse> try_take(Kind kind) {
        return DataFolderUse::try_take(native_file_system(), data, kind);
    }

    test::TempDir temp;
    const fs::path data = temp / "User Data";
};

// Backups share the data folder among themselves; a restore has it alone. The claims hold
// between two openings of the file as between two programs.
TEST_F(DataFolderUseTest, BackupsShareItARestoreHasItAlone) {
    auto first = try_take(Kind::reading);
    auto second = try_take(Kind::reading);
    ASSERT_TRUE(first && second) << "two backups at once";
    EXPECT_FALSE(try_take(Kind::replacing)) << "no restore while a backup reads";
    first.reset();
    EXPECT_FALSE(try_take(Kind::replacing)) << "nor while the other one still reads";
    second.reset();
    auto restore = try_take(Kind::replacing);
    ASSERT_TRUE(restore);
    EXPECT_FALSE(try_take(Kind::reading)) << "no backup while a restore replaces it";
    EXPECT_FALSE(try_take(Kind::replacing));
    restore.reset();
    EXPECT_TRUE(test::names_in(temp.path()).empty()) << "the claim's file goes with the last";
    EXPECT_TRUE(try_take(Kind::reading));
}

TEST_F(DataFolderUseTest, WaitsWhileHeldTheOtherWayOrRefusesWithoutAWait) {
    auto restore = try_take(Kind::replacing);
    ASSERT_TRUE(restore);
    try {
        DataFolderUse refused(native_file_system(), data, Kind::reading);
        ADD_FAILURE() << "read while a restore replaces it";
    } catch (const Error& refusal) {
        EXPECT_TRUE(refusal.fault() == store::Fault(fault::DataFolderInUse{data}))
            << refusal.what();
    }
    int waits = 0;
    const DataFolderUse reading(native_file_system(), data, Kind::reading, [&] {
        if (++waits == 3) {
            restore.reset();  // the restore ends
        }
    });
    EXPECT_EQ(waits, 3) << "it waited until the restore ended, and no longer";
}

// A data folder in a place that cannot be written to cannot be restored either: a backup
// reads it unclaimed, a restore says why it cannot claim it.
TEST_F(DataFolderUseTest, AClaimThatCannotBeMadeStopsARestoreNotABackup) {
    test::FaultFileSystem denied(native_file_system(),
                                 {.nth = 1,
                                  .kind = test::Call::lock,
                                  .error = std::make_error_code(std::errc::read_only_file_system),
                                  .onwards = true});
    EXPECT_NO_THROW(DataFolderUse(denied, data, Kind::reading));
    EXPECT_THROW(DataFolderUse(denied, data, Kind::replacing), fs::filesystem_error);
    // A folder in the claim's place: a restore says so, by name; a backup reads unclaimed.
    fs::create_directories(data_folder_use_path(data) / "in the way");
    EXPECT_NO_THROW(DataFolderUse(native_file_system(), data, Kind::reading));
    try {
        DataFolderUse(native_file_system(), data, Kind::replacing);
        ADD_FAILURE() << "claimed through a folder";
    } catch (const Error& error) {
        EXPECT_TRUE(error.fault() ==
                    Fault(fault::NotAFile{data_folder_use_path(data), StandsInstead::folder}))
            << error.what();
    }
}

}  // namespace
}  // namespace larkspan::store
