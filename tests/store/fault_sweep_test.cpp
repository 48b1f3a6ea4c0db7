// The fault file system itself, and every call of what the program does with the backup
// folder and beside the data folder at its start, failed in turn and cut off in turn: the
// removal of leftovers and the recovery of a restore that was cut off; and the line every
// automatic run adds to its log. (The operations
// themselves are swept in tests/core/operations_sweep_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/backup/catalogue.h"
#include "store/backup/work_folders.h"
#include "store/fs/file_lock.h"
#include "store/fs/native_file_system.h"
#include "store/restore/restore_journal.h"
#include "store/restore/staged_restore.h"
#include "store/settings/run_log.h"
#include "store/tree/tree_copy.h"
#include "support/fault_sweep.h"
#include "support/file_times.h"
#include "support/sweep_trees.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::exact_tree;
using test::names_in;
using test::SweepPlan;
using test::SweepRun;
using test::Tree;

// What the sweep's runs rest on: a fault hits the call it names and no other, and a
// crash leaves every later call without effect while what is open gets closed.
TEST(FaultFileSystem, FailsTheNamedCallAndCutsOffLikeACrash) {
    const test::TempDir temp;
    struct Case {
        const char* what;
        std::size_t nth;
        const char* on;  // the one folder whose calls count; null: all
        bool onwards;
        bool crash;
        std::vector<bool> made;  // which of the folders a, b, c, d stand afterwards
    };
    const Case cases[] = {
        {"the second call", 2, nullptr, false, false, {true, false, true, true}},
        {"the first on a path", 1, "c", false, false, {true, true, false, true}},
        {"from the second on", 2, nullptr, true, false, {true, false, false, false}},
        {"a crash at the third", 3, nullptr, false, true, {true, true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"a", "b", "c", "d"}) {
            fs::remove_all(temp / name);
        }
        test::Fault fault;
        fault.nth = c.nth;
        if (c.on != nullptr) {
            fault.path = temp / c.on;
        }
        fault.onwards = c.onwards;
        fault.crash = c.crash;
        test::FaultFileSystem faulty(native_file_system(), fault);
        std::vector<bool> made;
        for (const char* name : {"a", "b", "c", "d"}) {
            faulty.make_folder(temp / name);
        }
        for (const char* name : {"a", "b", "c", "d"}) {
            made.push_back(fs::is_directory(temp / name));
        }
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(faulty.calls(), c.crash ? 3u : 4u) << "dead calls are not made";
    }
}

class FaultSweep : public ::testing::Test {
  protected:
    void run_sweep(const char* what, const SweepPlan& plan) {
        SCOPED_TRACE(what);
        const auto summary = test::sweep(native_file_system(), plan);
        std::printf("[  sweep   ] %s: %zu calls, %zu runs, %.2f s\n", what, summary.calls,
                    summary.runs, summary.took.count());
    }

    test::TempDir temp;
    const fs::path profile = temp / "Local" / "User Data";
    const fs::path root = temp / "Backups";
};

TEST_F(FaultSweep, RemoveLeftovers) {
    const fs::path backup = root / "Chrome_2020-01-01_00-00-00";
    const fs::path held = root / ".larkspan-unfinished-Chrome_2030-01-01_00-00-00";
    const fs::path held_lock = fs::path(held.native() + fs::path(".lock").native());
    std::unique_ptr<FileLock> holder;
    Tree backup_before;
    Tree held_before;
    SweepPlan plan;
    plan.prepare = [&] {
        holder.reset();
        test::clear(root);
        test::make_sweep_profile(backup, "backup");
        test::make_sweep_profile(root / ".larkspan-unfinished-Chrome_2021-01-01_00-00-00",
                                 "cut off");
        test::make_sweep_profile(root / ".larkspan-deleting-Chrome_2019-01-01_00-00-00",
                                 "half gone");
        test::write_file(root / ".larkspan-unfinished-Chrome_2022-01-01_00-00-00.lock", "");
        test::make_sweep_profile(held, "at work");
        holder = FileLock::try_take(native_file_system(), held_lock);  // a running backup
        backup_before = exact_tree(backup);
        held_before = exact_tree(held);
    };
    plan.operation = [&](FileSystem& fs) { remove_leftovers(fs, root); };
    plan.recover = [&](FileSystem& fs) { remove_leftovers(fs, root); };
    plan.check = [&](const SweepRun& run) {
        EXPECT_EQ(exact_tree(backup), backup_before) << "a backup is never a leftover";
        EXPECT_EQ(exact_tree(held), held_before) << "a running backup's folder is left alone";
        if (!run.crash) {
            remove_leftovers(native_file_system(), root);
        }
        auto names = names_in(root);
        names.erase(std::remove(names.begin(), names.end(), held_lock.filename().string()),
                    names.end());  // where the system shows a held claim's file
        EXPECT_EQ(names,
                  (std::vector<std::string>{held.filename().string(), backup.filename().string()}));
    };
    run_sweep("remove leftovers", plan);
    holder.reset();
}

// The states a restore cut off at any moment leaves, with its journal as far as it got,
// each recovered at the next start with every call of that recovery failed in turn; and
// folders under a restore's names that no journal names, which every recovery leaves whole.
TEST_F(FaultSweep, RecoveryAtStart) {
    struct Case {
        const char* when;
        bool restoring, restored, data_folder, previous;
        bool new_data;  // what the data folder holds in the end: the backup, or the old one
        bool journal = true;
        bool kept = false;  // the swap was not confirmed on the disk: the old one stays too
    };
    const Case cases[] = {
        {"cut off while copying", true, false, true, false, false},
        {"cut off once copied", false, true, true, false, false},
        {"cut off once set aside", false, true, false, true, true},
        {"cut off once swapped", false, false, true, true, true},
        {"set aside, nothing in place", false, false, false, true, false},
        {"folders no journal names", false, true, false, true, false, false},
        {"swapped unconfirmed, then cut off", false, false, true, true, true, true, true},
        {"swapped unconfirmed, renames lost but one", false, true, false, true, true, true, true},
    };
    const fs::path parent = profile.parent_path();
    const fs::path scratch = temp / "scratch";
    const auto identity = [](const fs::path& path) {
        return *native_file_system().identity(path, false);
    };
    for (const auto& c : cases) {
        Tree old_data;
        Tree new_data;
        SweepPlan plan;
        plan.prepare = [&] {
            test::clear(parent);
            test::clear(scratch);
            test::make_sweep_profile(scratch / "old", "old");
            test::make_sweep_profile(scratch / "new", "new");
            old_data = exact_tree(scratch / "old");
            new_data = exact_tree(scratch / "new");
            fs::create_directories(parent);
            const auto place = [&](const char* which, const fs::path& at) {
                fs::rename(scratch / which, at);
            };
            // The old data sits in the data folder until set aside; the new in the copy
            // until swapped in.
            fs::path old_at = profile;
            fs::path copy_at = scratch;  // a folder elsewhere: the copy is under no name
            if (c.previous) {
                old_at = parent / "User Data.larkspan-previous";
                place("old", old_at);
            }
            if (c.data_folder) {
                place(c.previous ? "new" : "old", profile);
                copy_at = c.previous ? profile : copy_at;
            }
            if (c.restored) {
                copy_at = parent / "User Data.larkspan-restored";
                place("new", copy_at);
            }
            if (c.restoring) {
                copy_at = parent / "User Data.larkspan-restoring";
                test::write_file(copy_at / "Local State", "half");
            }
            if (c.journal) {
                RestoreJournal journal(native_file_system(), profile);
                journal.record_copy(identity(copy_at));
                if (c.previous) {
                    journal.record_swap(identity(old_at));
                }
                if (c.kept) {
                    journal.record_kept();
                }
            }
        };
        plan.operation = [&](FileSystem& fs) { recover_restore(fs, profile); };
        plan.recover = plan.operation;
        plan.check = [&](const SweepRun& run) {
            if (!run.crash) {
                recover_restore(native_file_system(), profile);  // the start after that one
            }
            if (!c.journal) {
                EXPECT_FALSE(fs::exists(profile)) << "nothing swapped in";
                EXPECT_EQ(exact_tree(parent / "User Data.larkspan-previous"), old_data);
                EXPECT_EQ(exact_tree(parent / "User Data.larkspan-restored"), new_data);
                return;
            }
            EXPECT_EQ(test::tree_or_nothing(profile), c.new_data ? new_data : old_data);
            if (c.kept) {
                // Named, never removed, until the user has moved it.
                EXPECT_EQ(exact_tree(parent / "User Data.larkspan-previous"), old_data);
                test::clear(parent / "User Data.larkspan-previous");
                recover_restore(native_file_system(), profile);
            }
            EXPECT_EQ(names_in(parent), std::vector<std::string>{"User Data"});
        };
        run_sweep(c.when, plan);
    }
}

// The line an automatic run adds to its log, with the trimming that follows once the log
// is past its limit: whatever call fails or is cut off, the log reads as the runs it held
// (its newest, once trimmed), the new one last or not at all, and no line in part.
TEST_F(FaultSweep, RunLogAppend) {
    const fs::path log = temp / "state" / "larkspan" / "larkspan.log";
    constexpr std::size_t limit = 600;
    const auto at = [](int hour) {
        return std::chrono::system_clock::time_point{} + std::chrono::hours{24 * 365 * 55 + hour};
    };
    std::vector<RunRecord> earlier;
    for (int i = 0; i < 10; ++i) {  // some 620 bytes: past the limit with the new line
        earlier.push_back({at(i), RunOutcome::not_due, "Chrome_2025-03-01_10-00-00", 0, {}, {}});
    }
    const RunRecord added{at(9), RunOutcome::backed_up, "Chrome_2025-03-02_10-00-00", 0, {}, {}};
    std::vector<RunRecord> all = earlier;
    all.push_back(added);
    SweepPlan plan;
    plan.prepare = [&] {
        test::clear(temp / "state");
        for (const auto& run : earlier) {
            append_run(native_file_system(), log, run, limit * 10);
        }
    };
    plan.operation = [&](FileSystem& fs) { append_run(fs, log, added, limit); };
    plan.recover = [](FileSystem&) {};  // nothing at the next start
    plan.check = [&](const SweepRun& run) {
        const std::vector<RunRecord> read = read_runs(native_file_system(), log, 100);
        const std::string content = test::read_file(log);
        EXPECT_EQ(std::count(content.begin(), content.end(), '\n'),
                  static_cast<std::ptrdiff_t>(read.size()))
            << "every line a run";
        EXPECT_EQ(content.back(), '\n') << "no line in part";
        const auto ends = [&](const std::vector<RunRecord>& whole) {
            return read.size() <= whole.size() &&
                   std::equal(read.begin(), read.end(), whole.end() - read.size());
        };
        EXPECT_TRUE(ends(all) || ends(earlier)) << "the newest runs, in order";
        EXPECT_FALSE(read.empty());
        if (!run.failed()) {
            EXPECT_EQ(read.back(), added);
        }
    };
    run_sweep("run log append", plan);
}

}  // namespace
}  // namespace larkspan::store
