#include "store/staged_restore.h"
#include "store/native_file_system.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fault_file_system.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::Call;
using test::FaultFileSystem;
using test::files_below;
using test::names_in;
using test::TempDir;

class StagedRestoreTest : public ::testing::Test {
  protected:
    StagedRestoreTest() {
        test::write_file(data / "Local State", "old state");
        test::write_file(data / "Default" / "Cookies", "old cookies");
    }

    // Stages a copy holding the "new" files, then swaps it in, through `fs`.
    fs::path restore(FileSystem& fs = native_file_system()) {
        StagedRestore staged(fs, data);
        test::write_file(staged.folder() / "Local State", "new state");
        return staged.swap_in();
    }

    const std::map<std::string, std::string> old_files{{"Default/Cookies", "old cookies"},
                                                       {"Local State", "old state"}};
    const std::map<std::string, std::string> new_files{{"Local State", "new state"}};
    TempDir temp;
    const fs::path data = temp / "Chrome" / "User Data";
};

TEST_F(StagedRestoreTest, SwapsTheCopyInAndLeavesNothingBeside) {
    EXPECT_EQ(restore(), fs::path());
    EXPECT_EQ(files_below(data), new_files);
    EXPECT_EQ(names_in(data.parent_path()), std::vector<std::string>{"User Data"});
}

TEST_F(StagedRestoreTest, AFailureAtAnyStepOfTheSwapLeavesTheDataFolderAsItWas) {
    // The swap's three renames: the copy takes its complete name, the data folder is set
    // aside, the copy takes the data folder's name.
    for (const std::size_t rename : {1u, 2u, 3u}) {
        SCOPED_TRACE(rename);
        FaultFileSystem failing(native_file_system(), {.nth = rename, .kind = Call::rename});
        EXPECT_THROW(restore(failing), fs::filesystem_error);
        EXPECT_EQ(files_below(data), old_files);
        EXPECT_EQ(names_in(data.parent_path()), std::vector<std::string>{"User Data"});
    }
    // Once swapped, the restore has happened whatever follows: the flush of the swap, the
    // removal of the data folder from before.
    FaultFileSystem flush_fails(native_file_system(), {.nth = 2, .kind = Call::flush_entries});
    EXPECT_EQ(restore(flush_fails), fs::path());
    EXPECT_EQ(files_below(data), new_files);
    test::write_file(data / "Local State", "old state");
    test::write_file(data / "Default" / "Cookies", "old cookies");
    FaultFileSystem removal_fails(native_file_system(),
                                  {.nth = 1, .kind = Call::remove, .onwards = true});
    const fs::path previous = data.parent_path() / "User Data.larkspan-previous";
    EXPECT_EQ(restore(removal_fails), previous) << "left for the next start";
    EXPECT_EQ(files_below(data), new_files);
    EXPECT_EQ(recover_restore(native_file_system(), data).kind, Recovery::Kind::tidied);
    EXPECT_EQ(names_in(data.parent_path()), std::vector<std::string>{"User Data"});
}

// Something takes the data folder's name once it is set aside (the browser, started
// again), so neither the copy nor the old folder can go there: both must stay whole.
TEST_F(StagedRestoreTest, ADataFolderThatCannotBePutBackIsKeptWithTheCopy) {
    struct Case {
        const char* what;
        bool rename_fails;  // the copy's rename into place fails by itself too
    };
    const fs::path parent = data.parent_path();
    const fs::path previous = parent / "User Data.larkspan-previous";
    const fs::path restored = parent / "User Data.larkspan-restored";
    const std::map<std::string, std::string> intruder{{"Local State", "made since"}};
    for (const Case c : {Case{"taken name", false}, Case{"taken name, failing rename", true}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(parent);
        for (const auto& [name, content] : old_files) {
            test::write_file(data / name, content);
        }
        FaultFileSystem fs(native_file_system(),
                           {.nth = c.rename_fails ? 3u : 0u, .kind = Call::rename});
        int renames = 0;
        fs.before_call = [&](const test::CallRecord& call) {
            if (call.kind == Call::rename && ++renames == 3) {
                test::write_file(data / "Local State", "made since");
            }
        };
        try {
            restore(fs);
            ADD_FAILURE() << "reported as done";
        } catch (const Error& failure) {
            EXPECT_EQ(failure.fault, Fault::data_folder_not_put_back);
            EXPECT_EQ(failure.path, previous) << "where the data folder is now";
            EXPECT_EQ(failure.other, restored);
        }
        EXPECT_EQ(files_below(previous), old_files);
        EXPECT_EQ(files_below(restored), new_files);
        // The next start cannot tell which the user wants while the new folder stands.
        EXPECT_EQ(recover_restore(native_file_system(), data).kind, Recovery::Kind::unclear);
        EXPECT_EQ(files_below(previous), old_files);
        EXPECT_EQ(files_below(restored), new_files);
        EXPECT_EQ(files_below(data), intruder);
        // Once it is gone, the restore is brought to its end.
        fs::remove_all(data);
        EXPECT_EQ(recover_restore(native_file_system(), data).kind, Recovery::Kind::finished);
        EXPECT_EQ(files_below(data), new_files);
        EXPECT_EQ(names_in(parent), std::vector<std::string>{"User Data"});
    }
}

TEST_F(StagedRestoreTest, AMissingDataFolderAndItsParentAreMade) {
    fs::remove_all(temp / "Chrome");
    EXPECT_EQ(restore(), fs::path());
    EXPECT_EQ(files_below(data), new_files);
}

TEST_F(StagedRestoreTest, OneRestoreAtATime) {
    const StagedRestore first(native_file_system(), data);
    try {
        StagedRestore second(native_file_system(), data);
        ADD_FAILURE() << "a second restore was let in";
    } catch (const Error& refusal) {
        EXPECT_EQ(refusal.fault, Fault::restore_running);
        EXPECT_EQ(refusal.path, data);
    }
    EXPECT_EQ(recover_restore(native_file_system(), data).kind, Recovery::Kind::none)
        << "a running restore is left";
    EXPECT_TRUE(fs::exists(first.folder()));
}

// The states a restore cut off at any moment leaves, and what the next start makes of
// them: the old or the new data folder in place, complete, and nothing else beside it.
TEST_F(StagedRestoreTest, RecoveryBringsEveryCutOffStateToAnEnd) {
    enum class Result { old_data, new_data };
    struct Case {
        const char* when;
        bool restoring, restored, data_folder, previous;
        Recovery::Kind kind;
        Result result;
    };
    const Case cases[] = {
        {"while copying", true, false, true, false, Recovery::Kind::undone, Result::old_data},
        {"copied", false, true, true, false, Recovery::Kind::undone, Result::old_data},
        {"set aside", false, true, false, true, Recovery::Kind::finished, Result::new_data},
        {"swapped", false, false, true, true, Recovery::Kind::tidied, Result::new_data},
        {"set aside, nothing in place", false, false, false, true, Recovery::Kind::undone,
         Result::old_data},
    };
    const fs::path parent = data.parent_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        fs::remove_all(parent);
        // Old data sits in the data folder until set aside; the new in the copy until
        // swapped in.
        const bool new_in_place = c.data_folder && c.previous;
        const fs::path old_at = c.previous ? parent / "User Data.larkspan-previous" : data;
        for (const auto& [name, content] : old_files) {
            if (c.data_folder || c.previous) {
                test::write_file(old_at / name, content);
            }
        }
        if (new_in_place) {
            fs::remove_all(data);
            test::write_file(data / "Local State", "new state");
        }
        if (c.restored) {
            test::write_file(parent / "User Data.larkspan-restored" / "Local State", "new state");
        }
        if (c.restoring) {
            test::write_file(parent / "User Data.larkspan-restoring" / "Local", "half");
        }
        EXPECT_EQ(recover_restore(native_file_system(), data).kind, c.kind);
        EXPECT_EQ(files_below(data), c.result == Result::old_data ? old_files : new_files);
        EXPECT_EQ(names_in(parent), std::vector<std::string>{"User Data"});
        EXPECT_EQ(recover_restore(native_file_system(), data).kind, Recovery::Kind::none)
            << "nothing left to do";
    }
}

TEST_F(StagedRestoreTest, RecoveryRemovesNothingWhenItCannotTellWhatTheUserWants) {
    const fs::path parent = data.parent_path();
    test::write_file(parent / "User Data.larkspan-previous" / "Local State", "old state");
    test::write_file(parent / "User Data.larkspan-restored" / "Local State", "new state");
    // `data` holds a folder made since, by the browser say.
    const Recovery recovery = recover_restore(native_file_system(), data);
    EXPECT_EQ(recovery.kind, Recovery::Kind::unclear);
    EXPECT_EQ(recovery.situation, CutOffSituation::new_data_folder_since);
    EXPECT_EQ(recovery.path, parent / "User Data.larkspan-previous");
    EXPECT_EQ(recovery.other, parent / "User Data.larkspan-restored");
    EXPECT_EQ(names_in(parent).size(), 3u);
    try {
        StagedRestore refused(native_file_system(), data);
        ADD_FAILURE() << "a restore on top of it was let in";
    } catch (const Error& refusal) {
        EXPECT_EQ(refusal.fault, Fault::cut_off_restore);
        EXPECT_EQ(refusal.situation, CutOffSituation::new_data_folder_since);
    }
}

}  // namespace
}  // namespace larkspan::store
