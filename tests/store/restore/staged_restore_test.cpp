#include "store/restore/staged_restore.h"
#include "store/fs/native_file_system.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/restore/restore_journal.h"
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
        return staged.swap_in()->remove();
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
    // The copy's complete name not confirmed on the disk: nothing of the data folder moved.
    FaultFileSystem copy_flush_fails(native_file_system(), {.nth = 2, .kind = Call::flush_entries});
    EXPECT_THROW(restore(copy_flush_fails), fs::filesystem_error);
    EXPECT_EQ(files_below(data), old_files);
    EXPECT_EQ(names_in(data.parent_path()), std::vector<std::string>{"User Data"});
    // Once swapped, the restore has happened whatever follows: the removal of the data
    // folder from before.
    FaultFileSystem removal_fails(native_file_system(),
                                  {.nth = 1, .kind = Call::remove, .onwards = true});
    const fs::path previous = data.parent_path() / "User Data.larkspan-previous";
    EXPECT_EQ(restore(removal_fails), previous) << "left for the next start";
    EXPECT_EQ(files_below(data), new_files);
    EXPECT_EQ(recover_restore(native_file_system(), data).kind, Recovery::Kind::tidied);
    EXPECT_EQ(names_in(data.parent_path()), std::vector<std::string>{"User Data"});
}

// The swap's renames are made, but the system does not confirm them on the disk: the restore
// fails, saying where the data folder from before is, and nothing removes that folder, neither
// the restore nor the next start, until the user has moved it.
TEST_F(StagedRestoreTest, ASwapNotConfirmedOnTheDiskKeepsTheDataFolderFromBefore) {
    const fs::path parent = data.parent_path();
    const fs::path previous = parent / "User Data.larkspan-previous";
    FaultFileSystem swap_flush_fails(native_file_system(), {.nth = 3, .kind = Call::flush_entries});
    try {
        restore(swap_flush_fails);
        ADD_FAILURE() << "reported as done";
    } catch (const Error& failure) {
        const auto* unconfirmed = failure.as<fault::SwapNotConfirmed>();
        ASSERT_NE(unconfirmed, nullptr) << failure.what();
        EXPECT_EQ(unconfirmed->kept, previous) << "where the data folder from before is";
    }
    EXPECT_EQ(files_below(data), new_files);
    EXPECT_EQ(files_below(previous), old_files) << "kept whole";
    const Recovery next_start = recover_restore(native_file_system(), data);
    EXPECT_EQ(next_start.kind, Recovery::Kind::unclear);
    EXPECT_EQ(next_start.situation, CutOffSituation::swap_not_confirmed);
    EXPECT_EQ(next_start.path, previous);
    EXPECT_EQ(files_below(previous), old_files) << "not removed by the next start either";
    EXPECT_THROW(StagedRestore(native_file_system(), data), Error) << "no restore starts beside it";
    fs::rename(previous, temp / "moved away");
    EXPECT_EQ(recover_restore(native_file_system(), data).kind, Recovery::Kind::none);
    EXPECT_EQ(names_in(parent), std::vector<std::string>{"User Data"});
    EXPECT_EQ(files_below(data), new_files);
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
        fs.set_before_call([&](const test::CallRecord& call) {
            if (call.kind == Call::rename && ++renames == 3) {
                test::write_file(data / "Local State", "made since");
            }
        });
        try {
            restore(fs);
            ADD_FAILURE() << "reported as done";
        } catch (const Error& failure) {
            const auto* not_put_back = failure.as<fault::DataFolderNotPutBack>();
            ASSERT_NE(not_put_back, nullptr) << failure.what();
            EXPECT_EQ(not_put_back->set_aside, previous) << "where the data folder is now";
            EXPECT_EQ(not_put_back->copy, restored);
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

// The restore is done once the swap is on the disk; the data folder from before is removed
// after, and what a stopped removal leaves is the next start's to finish. Until it is
// gone, the restore stays claimed.
TEST_F(StagedRestoreTest, TheDataFolderFromBeforeGoesAfterTheSwapOrAtTheNextStart) {
    const fs::path previous = data.parent_path() / "User Data.larkspan-previous";
    StagedRestore staged(native_file_system(), data);
    test::write_file(staged.folder() / "Local State", "new state");
    auto set_aside = staged.swap_in();
    EXPECT_EQ(files_below(data), new_files) << "in place before anything is removed";
    EXPECT_EQ(files_below(previous), old_files);
    EXPECT_THROW(StagedRestore(native_file_system(), data), Error) << "still claimed";
    EXPECT_EQ(recover_restore(native_file_system(), data).kind, Recovery::Kind::none);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(set_aside->remove(stop.get_token()), previous);
    set_aside.reset();
    EXPECT_EQ(files_below(previous), old_files);
    EXPECT_EQ(recover_restore(native_file_system(), data).kind, Recovery::Kind::tidied);
    EXPECT_EQ(names_in(data.parent_path()), std::vector<std::string>{"User Data"});
    EXPECT_EQ(files_below(data), new_files);
}

TEST_F(StagedRestoreTest, AReplacedFolderWhoseRemovalBeganIsNeverPutBack) {
    const fs::path previous = data.parent_path() / "User Data.larkspan-previous";
    {
        StagedRestore staged(native_file_system(), data);
        test::write_file(staged.folder() / "Local State", "new state");
        const auto set_aside = staged.swap_in();
        // Its removal cut off part way, as when the program ends while it tidies.
        fs::remove(previous / "Local State");
    }
    // The restored data folder moved away by hand before the next start.
    fs::rename(data, temp / "moved away");
    const std::map<std::string, std::string> part{{"Default/Cookies", "old cookies"}};
    ASSERT_EQ(files_below(previous), part);
    const Recovery recovery = recover_restore(native_file_system(), data);
    EXPECT_EQ(recovery.kind, Recovery::Kind::unclear);
    EXPECT_EQ(recovery.situation, CutOffSituation::replaced_folder_left);
    EXPECT_EQ(recovery.path, previous);
    EXPECT_FALSE(fs::exists(data)) << "no part of the old one in its place";
    EXPECT_EQ(files_below(previous), part) << "nor removed: it may be all there is of it";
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
        EXPECT_TRUE(refusal.fault() == Fault(fault::RestoreRunning{data})) << refusal.what();
    }
    EXPECT_EQ(recover_restore(native_file_system(), data).kind, Recovery::Kind::none)
        << "a running restore is left";
    EXPECT_TRUE(fs::exists(first.folder()));
}

platform::FileIdentity identity_of(const fs::path& path) {
    return *native_file_system().identity(path, false);
}

// The journal a restore of `data` keeps, as far as it got: the copy it made and, once the
// swap began, the data folder it set aside (or none).
void write_journal(const fs::path& data, const fs::path& copy,
                   std::optional<std::optional<fs::path>> swap = std::nullopt) {
    RestoreJournal journal(native_file_system(), data);
    journal.record_copy(identity_of(copy));
    if (swap) {
        journal.record_swap(*swap ? std::optional(identity_of(**swap)) : std::nullopt);
    }
}

// The states a restore cut off at any moment leaves, and what the next start makes of
// them: the old or the new data folder in place, complete, and nothing else beside it.
TEST_F(StagedRestoreTest, RecoveryBringsEveryCutOffStateToAnEnd) {
    enum class Result { old_data, new_data };
    struct Case {
        const char* when;
        bool restoring, restored, data_folder, previous;
        bool swap_begun;
        Recovery::Kind kind;
        Result result;
    };
    const Case cases[] = {
        {"while copying", true, false, true, false, false, Recovery::Kind::undone,
         Result::old_data},
        {"copied", false, true, true, false, false, Recovery::Kind::undone, Result::old_data},
        {"about to set aside", false, true, true, false, true, Recovery::Kind::undone,
         Result::old_data},
        {"set aside", false, true, false, true, true, Recovery::Kind::finished, Result::new_data},
        {"swapped", false, false, true, true, true, Recovery::Kind::tidied, Result::new_data},
        {"set aside, nothing in place", false, false, false, true, true, Recovery::Kind::undone,
         Result::old_data},
    };
    const fs::path parent = data.parent_path();
    const fs::path previous = parent / "User Data.larkspan-previous";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        fs::remove_all(parent);
        // Old data sits in the data folder until set aside; the new in the copy until
        // swapped in.
        const bool new_in_place = c.data_folder && c.previous;
        const fs::path old_at = c.previous ? previous : data;
        for (const auto& [name, content] : old_files) {
            if (c.data_folder || c.previous) {
                test::write_file(old_at / name, content);
            }
        }
        fs::path copy = parent;  // no copy stands anywhere: the journal names one gone
        if (new_in_place) {
            fs::remove_all(data);
            test::write_file(data / "Local State", "new state");
            copy = data;
        }
        if (c.restored) {
            copy = parent / "User Data.larkspan-restored";
            test::write_file(copy / "Local State", "new state");
        }
        if (c.restoring) {
            copy = parent / "User Data.larkspan-restoring";
            test::write_file(copy / "Local", "half");
        }
        if (c.swap_begun) {
            write_journal(data, copy, std::optional(std::optional(old_at)));
        } else {
            write_journal(data, copy);
        }
        const Recovery recovery = recover_restore(native_file_system(), data);
        EXPECT_EQ(recovery.kind, c.kind);
        EXPECT_TRUE(recovery.not_in_journal.empty());
        EXPECT_EQ(files_below(data), c.result == Result::old_data ? old_files : new_files);
        EXPECT_EQ(names_in(parent), std::vector<std::string>{"User Data"});
        EXPECT_EQ(recover_restore(native_file_system(), data).kind, Recovery::Kind::none)
            << "nothing left to do";
    }
}

TEST_F(StagedRestoreTest, RecoveryRemovesNothingWhenItCannotTellWhatTheUserWants) {
    const fs::path parent = data.parent_path();
    const fs::path previous = parent / "User Data.larkspan-previous";
    const fs::path restored = parent / "User Data.larkspan-restored";
    test::write_file(previous / "Local State", "old state");
    test::write_file(restored / "Local State", "new state");
    write_journal(data, restored, std::optional(std::optional(previous)));
    // `data` holds a folder made since, by the browser say.
    const Recovery recovery = recover_restore(native_file_system(), data);
    EXPECT_EQ(recovery.kind, Recovery::Kind::unclear);
    EXPECT_EQ(recovery.situation, CutOffSituation::new_data_folder_since);
    EXPECT_EQ(recovery.path, previous);
    EXPECT_EQ(recovery.other, restored);
    EXPECT_EQ(names_in(parent).size(), 4u) << "the two, the data folder, and the journal";
    try {
        StagedRestore refused(native_file_system(), data);
        ADD_FAILURE() << "a restore on top of it was let in";
    } catch (const Error& refusal) {
        const auto* cut_off = refusal.as<fault::CutOffRestore>();
        ASSERT_NE(cut_off, nullptr) << refusal.what();
        EXPECT_EQ(cut_off->situation, CutOffSituation::new_data_folder_since);
    }
}

// Folders under a restore's names that the journal does not name (there is none, or it
// names others) were not left by a restore of this program: a real profile kept by hand
// as "-previous", junk as "-restored". Nothing of them is touched, and they are said.
TEST_F(StagedRestoreTest, RecoveryLeavesFoldersItDidNotMakeAloneAndSaysSo) {
    const fs::path parent = data.parent_path();
    const fs::path previous = parent / "User Data.larkspan-previous";
    const fs::path restored = parent / "User Data.larkspan-restored";
    const fs::path restoring = parent / "User Data.larkspan-restoring";
    struct Case {
        const char* what;
        bool data_folder;
        bool journal;  // one of a restore whose folders are gone since
    };
    const Case cases[] = {
        {"no journal, no data folder", false, false},
        {"no journal, beside the data folder", true, false},
        {"a journal naming other folders", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(parent);
        test::write_file(previous / "Local State", "the real profile");
        test::write_file(previous / "Default" / "Bookmarks", "precious");
        test::write_file(restored / "junk", "junk");
        test::write_file(restoring / "more junk", "junk");
        if (c.data_folder) {
            test::write_file(data / "Local State", "current");
        }
        if (c.journal) {
            test::write_file(parent / "elsewhere" / "x", "x");
            write_journal(data, parent / "elsewhere",
                          std::optional(std::optional(parent / "elsewhere")));
        }
        const auto before = names_in(parent);
        const std::map<std::string, std::string> profile{{"Default/Bookmarks", "precious"},
                                                         {"Local State", "the real profile"}};
        for (int start = 0; start < 2; ++start) {
            const Recovery recovery = recover_restore(native_file_system(), data);
            EXPECT_NE(recovery.kind, Recovery::Kind::finished);
            EXPECT_EQ(recovery.not_in_journal,
                      (std::vector<fs::path>{restoring, restored, previous}))
                << "said at every start";
            EXPECT_EQ(files_below(previous), profile);
            EXPECT_EQ(files_below(restored),
                      (std::map<std::string, std::string>{{"junk", "junk"}}));
            EXPECT_TRUE(fs::exists(restoring / "more junk"));
            EXPECT_EQ(fs::exists(data), c.data_folder) << "no junk swapped in";
        }
        try {
            StagedRestore refused(native_file_system(), data);
            ADD_FAILURE() << "a restore on top of them was let in";
        } catch (const Error& refusal) {
            const auto* cut_off = refusal.as<fault::CutOffRestore>();
            ASSERT_NE(cut_off, nullptr) << refusal.what();
            EXPECT_EQ(cut_off->situation, CutOffSituation::not_left_by_a_restore);
        }
        EXPECT_EQ(files_below(previous), profile);
        auto after = names_in(parent);
        std::erase(after, "User Data.larkspan-journal");  // the refused restore's is gone too
        auto expected = before;
        std::erase(expected, "User Data.larkspan-journal");
        EXPECT_EQ(after, expected);
    }
}

// The copy's folder is made just before the journal can name it: cut off in between, it
// stands empty, and only an empty one is taken for the restore's.
TEST_F(StagedRestoreTest, AnEmptyCopyFolderBesideAJournalNamingNoneIsTheRestoresOwn) {
    const fs::path parent = data.parent_path();
    const fs::path restoring = parent / "User Data.larkspan-restoring";
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty" : "holding a file");
        fs::remove_all(restoring);
        fs::create_directories(restoring);
        if (!empty) {
            test::write_file(restoring / "file", "not ours");
        }
        { const RestoreJournal journal(native_file_system(), data); }
        const Recovery recovery = recover_restore(native_file_system(), data);
        EXPECT_EQ(recovery.not_in_journal.empty(), empty);
        EXPECT_EQ(fs::exists(restoring), !empty);
        EXPECT_EQ(files_below(data), old_files);
    }
}

}  // namespace
}  // namespace larkspan::store
