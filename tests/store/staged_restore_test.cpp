#include "store/staged_restore.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::files_below;
using test::names_in;
using test::TempDir;

class StagedRestoreTest : public ::testing::Test {
  protected:
    StagedRestoreTest() {
        test::write_file(data / "Local State", "old state");
        test::write_file(data / "Default" / "Cookies", "old cookies");
    }

    // Stages a copy holding the "new" files, then swaps with `at_step`.
    fs::path restore(const StepHook& at_step) {
        StagedRestore staged(data);
        test::write_file(staged.folder() / "Local State", "new state");
        return staged.swap_in(at_step);
    }

    const std::map<std::string, std::string> old_files{{"Default/Cookies", "old cookies"},
                                                       {"Local State", "old state"}};
    const std::map<std::string, std::string> new_files{{"Local State", "new state"}};
    TempDir temp;
    const fs::path data = temp / "Chrome" / "User Data";
};

TEST_F(StagedRestoreTest, SwapsTheCopyInAndLeavesNothingBeside) {
    EXPECT_EQ(restore({}), fs::path());
    EXPECT_EQ(files_below(data), new_files);
    EXPECT_EQ(names_in(data.parent_path()), std::vector<std::string>{"User Data"});
}

TEST_F(StagedRestoreTest, AFailureAtAnyStepOfTheSwapLeavesTheDataFolderAsItWas) {
    for (const char* failing : {"staged", "set aside"}) {
        SCOPED_TRACE(failing);
        EXPECT_THROW(restore([failing](std::string_view step) {
                         if (step == failing) {
                             throw std::runtime_error("fails here");
                         }
                     }),
                     std::runtime_error);
        EXPECT_EQ(files_below(data), old_files);
        EXPECT_EQ(names_in(data.parent_path()), std::vector<std::string>{"User Data"});
    }
    // Once swapped, the restore has happened whatever follows.
    EXPECT_EQ(restore([](std::string_view step) {
                  if (step == "swapped") {
                      throw std::runtime_error("fails here");
                  }
              }),
              fs::path());
    EXPECT_EQ(files_below(data), new_files);
    EXPECT_EQ(names_in(data.parent_path()), std::vector<std::string>{"User Data"});
}

// Something takes the data folder's name once it is set aside (the browser, started
// again), so neither the copy nor the old folder can go there: both must stay whole.
TEST_F(StagedRestoreTest, ADataFolderThatCannotBePutBackIsKeptWithTheCopy) {
    struct Case {
        const char* what;
        bool step_fails;  // the swap fails at "set aside" by itself too
    };
    const fs::path parent = data.parent_path();
    const fs::path previous = parent / "User Data.larkspan-previous";
    const fs::path restored = parent / "User Data.larkspan-restored";
    const std::map<std::string, std::string> intruder{{"Local State", "made since"}};
    for (const Case c : {Case{"taken name", false}, Case{"taken name, failing step", true}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(parent);
        for (const auto& [name, content] : old_files) {
            test::write_file(data / name, content);
        }
        try {
            restore([&](std::string_view step) {
                if (step == "set aside") {
                    test::write_file(data / "Local State", "made since");
                    if (c.step_fails) {
                        throw std::runtime_error("fails here");
                    }
                }
            });
            ADD_FAILURE() << "reported as done";
        } catch (const Error& failure) {
            EXPECT_EQ(failure.fault, Fault::data_folder_not_put_back);
            EXPECT_EQ(failure.path, previous) << "where the data folder is now";
            EXPECT_EQ(failure.other, restored);
        }
        EXPECT_EQ(files_below(previous), old_files);
        EXPECT_EQ(files_below(restored), new_files);
        // The next start cannot tell which the user wants while the new folder stands.
        EXPECT_EQ(recover_restore(data).kind, Recovery::Kind::unclear);
        EXPECT_EQ(files_below(previous), old_files);
        EXPECT_EQ(files_below(restored), new_files);
        EXPECT_EQ(files_below(data), intruder);
        // Once it is gone, the restore is brought to its end.
        fs::remove_all(data);
        EXPECT_EQ(recover_restore(data).kind, Recovery::Kind::finished);
        EXPECT_EQ(files_below(data), new_files);
        EXPECT_EQ(names_in(parent), std::vector<std::string>{"User Data"});
    }
}

TEST_F(StagedRestoreTest, AMissingDataFolderAndItsParentAreMade) {
    fs::remove_all(temp / "Chrome");
    EXPECT_EQ(restore({}), fs::path());
    EXPECT_EQ(files_below(data), new_files);
}

TEST_F(StagedRestoreTest, OneRestoreAtATime) {
    const StagedRestore first(data);
    try {
        StagedRestore second(data);
        ADD_FAILURE() << "a second restore was let in";
    } catch (const Error& refusal) {
        EXPECT_EQ(refusal.fault, Fault::restore_running);
        EXPECT_EQ(refusal.path, data);
    }
    EXPECT_EQ(recover_restore(data).kind, Recovery::Kind::none) << "a running restore is left";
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
        EXPECT_EQ(recover_restore(data).kind, c.kind);
        EXPECT_EQ(files_below(data), c.result == Result::old_data ? old_files : new_files);
        EXPECT_EQ(names_in(parent), std::vector<std::string>{"User Data"});
        EXPECT_EQ(recover_restore(data).kind, Recovery::Kind::none) << "nothing left to do";
    }
}

TEST_F(StagedRestoreTest, RecoveryRemovesNothingWhenItCannotTellWhatTheUserWants) {
    const fs::path parent = data.parent_path();
    test::write_file(parent / "User Data.larkspan-previous" / "Local State", "old state");
    test::write_file(parent / "User Data.larkspan-restored" / "Local State", "new state");
    // `data` holds a folder made since, by the browser say.
    const Recovery recovery = recover_restore(data);
    EXPECT_EQ(recovery.kind, Recovery::Kind::unclear);
    EXPECT_EQ(recovery.situation, CutOffSituation::new_data_folder_since);
    EXPECT_EQ(recovery.path, parent / "User Data.larkspan-previous");
    EXPECT_EQ(recovery.other, parent / "User Data.larkspan-restored");
    EXPECT_EQ(names_in(parent).size(), 3u);
    try {
        StagedRestore refused(data);
        ADD_FAILURE() << "a restore on top of it was let in";
    } catch (const Error& refusal) {
        EXPECT_EQ(refusal.fault, Fault::cut_off_restore);
        EXPECT_EQ(refusal.situation, CutOffSituation::new_data_folder_since);
    }
}

}  // namespace
}  // namespace larkspan::store
