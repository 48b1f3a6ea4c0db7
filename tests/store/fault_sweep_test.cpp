// Every call the store's operations make, failed in turn and cut off in turn: whatever
// call fails, nothing the user had is lost, no partial copy is listed as a backup, the
// earlier backups stay as they were, and what says "complete" is exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "store/catalogue.h"
#include "store/file_lock.h"
#include "store/native_file_system.h"
#include "store/restore_journal.h"
#include "store/staged_restore.h"
#include "store/tree_copy.h"
#include "store/work_folders.h"
#include "support/fault_sweep.h"
#include "support/file_times.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::exact_tree;
using test::names_in;
using test::SweepPlan;
using test::SweepRun;
using Tree = std::map<std::string, std::string>;

// A small profile: six files in three folders, each with times of its own, one read-only,
// one empty; `tag` sets it apart from another.
void make_profile(const fs::path& at, const std::string& tag) {
    const std::pair<const char*, std::string> files[] = {
        {"Local State", "state " + tag},
        {"Default/Cookies", "cookies " + tag},
        {"Default/History", std::string(20'000, tag[0])},
        {"Default/Cache/a", "a"},
        {"Default/Cache/b", "b " + tag},
        {"Default/empty", ""},
    };
    int seed = tag[0];
    for (const auto& [name, content] : files) {
        test::write_file(at / name, content);
        test::set_file_times(at / name, test::odd_times(seed++));
    }
    fs::permissions(at / "Default" / "Cookies", fs::perms::owner_read | fs::perms::group_read);
}

// Copies with the jobs' options, one worker, so every run makes its calls in one order.
std::vector<SkippedFile> copy_as_a_job(FileSystem& fs, const fs::path& from, const fs::path& to,
                                       const std::optional<fs::path>& link_from = {}) {
    return copy_with_progress(
        fs, from, to, [](const CopyProgress&) {},
        {.workers = 0, .flush = true, .clear_destination = false, .link_from = link_from});
}

std::vector<std::string> listed_backups(const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& folder : list_backups(native_file_system(), root)) {
        names.push_back(folder.name.string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The tree at `root`, or nothing when no folder stands there.
Tree tree_or_nothing(const fs::path& root) {
    return fs::is_directory(root) ? exact_tree(root) : Tree{};
}

// Everyone may write what a test made read-only, so it can be laid out afresh.
void clear(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(folder, error)) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
    fs::remove_all(folder);
}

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

TEST_F(FaultSweep, Backup) {
    const fs::path earlier = root / "Chrome_2000-01-01_00-00-00";
    struct Case {
        const char* what;
        bool incremental;
    };
    for (const Case c : {Case{"first backup", false}, Case{"incremental backup", true}}) {
        Tree source_before;
        Tree earlier_before;
        std::vector<SkippedFile> skipped;
        SweepPlan plan;
        plan.prepare = [&] {
            clear(temp / "Local");
            clear(root);
            make_profile(profile, "live");
            fs::create_directories(root);
            if (c.incremental) {
                fs::create_directories(earlier);
                copy_as_a_job(native_file_system(), profile, earlier);
                test::write_file(profile / "Default" / "Cache" / "b", "changed since");
            }
            source_before = exact_tree(profile);
            earlier_before = tree_or_nothing(earlier);
        };
        plan.operation = [&](FileSystem& fs) {
            skipped.clear();
            const auto link_from = newest_made_backup(native_file_system(), root);
            remove_leftovers(fs, root);
            UnfinishedBackup unfinished(fs, root);
            skipped = copy_as_a_job(fs, profile, unfinished.folder(), link_from);
            unfinished.complete();
        };
        plan.recover = [&](FileSystem& fs) { remove_leftovers(fs, root); };
        plan.check = [&](const SweepRun& run) {
            EXPECT_EQ(exact_tree(profile), source_before) << "the profile is only read";
            EXPECT_EQ(tree_or_nothing(earlier), earlier_before) << "the earlier backup as it was";
            auto listed = listed_backups(root);
            listed.erase(std::remove(listed.begin(), listed.end(), earlier.filename().string()),
                         listed.end());
            if (!run.crash && run.failed()) {
                EXPECT_TRUE(listed.empty()) << "a backup that failed is not listed";
            }
            ASSERT_LE(listed.size(), 1u);
            if (listed.size() == 1) {
                // What it left out is not there, not even in part: a folder it could not
                // read stands empty.
                Tree expected = source_before;
                for (const auto& file : skipped) {
                    const std::string left_out = file.path.generic_string();
                    std::erase_if(expected, [&](const auto& entry) {
                        return entry.first.rfind(left_out + "/", 0) == 0 ||
                               (entry.first == left_out && entry.second != "<folder>");
                    });
                }
                EXPECT_EQ(exact_tree(root / listed[0]), expected)
                    << "a listed backup holds every file it did not report, exactly";
            }
            if (!run.crash) {
                remove_leftovers(native_file_system(), root);
            }
            if (c.incremental) {
                listed.push_back(earlier.filename().string());
            }
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(names_in(root), listed) << "nothing else left once the leftovers are gone";
        };
        run_sweep(c.what, plan);
    }
}

TEST_F(FaultSweep, Restore) {
    const fs::path backup = root / "Chrome_2025-01-01_00-00-00";
    Tree old_data;
    Tree backup_before;
    SweepPlan plan;
    plan.prepare = [&] {
        clear(temp / "Local");
        clear(root);
        make_profile(profile, "old");
        make_profile(backup, "new");
        old_data = exact_tree(profile);
        backup_before = exact_tree(backup);
    };
    plan.operation = [&](FileSystem& fs) {
        StagedRestore staged(fs, profile);
        if (!copy_as_a_job(fs, backup, staged.folder()).empty()) {
            throw std::runtime_error("files of the backup could not be copied");
        }
        staged.swap_in()->remove();
    };
    plan.recover = [&](FileSystem& fs) { recover_restore(fs, profile); };
    plan.check = [&](const SweepRun& run) {
        EXPECT_EQ(exact_tree(backup), backup_before) << "the backup is only read";
        const Tree now = tree_or_nothing(profile);
        if (run.crash) {
            EXPECT_TRUE(now == old_data || now == backup_before)
                << "after a crash and a start: the old data folder or the backup, whole";
        } else if (run.failed()) {
            EXPECT_EQ(now, old_data) << "a restore that failed leaves the data folder as it was";
        } else {
            EXPECT_EQ(now, backup_before) << "a restore that succeeded is the backup, exactly";
        }
        if (!run.crash) {
            recover_restore(native_file_system(), profile);
        }
        EXPECT_EQ(tree_or_nothing(profile), now) << "the next start keeps what is in place";
        EXPECT_EQ(names_in(profile.parent_path()), std::vector<std::string>{"User Data"})
            << "and leaves nothing beside it";
    };
    run_sweep("restore", plan);
}

TEST_F(FaultSweep, Delete) {
    const fs::path kept = root / "Chrome_2000-01-01_00-00-00";
    const fs::path deleted = root / "Chrome_2001-01-01_00-00-00";
    Tree kept_before;
    Tree deleted_before;
    SweepPlan plan;
    plan.prepare = [&] {
        clear(root);
        make_profile(kept, "kept");
        // Linked to the kept backup throughout, as a repeat backup makes it.
        fs::create_directories(deleted);
        copy_as_a_job(native_file_system(), kept, deleted, kept);
        kept_before = exact_tree(kept);
        deleted_before = exact_tree(deleted);
    };
    plan.operation = [&](FileSystem& fs) { delete_backup(fs, deleted); };
    plan.recover = [&](FileSystem& fs) { remove_leftovers(fs, root); };
    plan.check = [&](const SweepRun& run) {
        EXPECT_EQ(exact_tree(kept), kept_before) << "the backup it shares files with is kept whole";
        const auto listed = listed_backups(root);
        const bool still_listed = listed.size() == 2;
        if (!run.crash) {
            EXPECT_EQ(still_listed, run.failed()) << "listed exactly when the deletion failed";
        }
        if (still_listed) {
            EXPECT_EQ(exact_tree(deleted), deleted_before) << "a backup still listed is whole";
        }
        if (!run.crash) {
            remove_leftovers(native_file_system(), root);
        }
        EXPECT_EQ(names_in(root), listed) << "nothing else left once the leftovers are gone";
    };
    run_sweep("delete", plan);
}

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
        clear(root);
        make_profile(backup, "backup");
        make_profile(root / ".larkspan-unfinished-Chrome_2021-01-01_00-00-00", "cut off");
        make_profile(root / ".larkspan-deleting-Chrome_2019-01-01_00-00-00", "half gone");
        test::write_file(root / ".larkspan-unfinished-Chrome_2022-01-01_00-00-00.lock", "");
        make_profile(held, "at work");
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
    };
    const Case cases[] = {
        {"cut off while copying", true, false, true, false, false},
        {"cut off once copied", false, true, true, false, false},
        {"cut off once set aside", false, true, false, true, true},
        {"cut off once swapped", false, false, true, true, true},
        {"set aside, nothing in place", false, false, false, true, false},
        {"folders no journal names", false, true, false, true, false, false},
    };
    const fs::path parent = profile.parent_path();
    const fs::path scratch = temp / "scratch";
    const auto identity = [](const fs::path& path) {
        return *native_file_system().identity(path);
    };
    for (const auto& c : cases) {
        Tree old_data;
        Tree new_data;
        SweepPlan plan;
        plan.prepare = [&] {
            clear(parent);
            clear(scratch);
            make_profile(scratch / "old", "old");
            make_profile(scratch / "new", "new");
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
            EXPECT_EQ(tree_or_nothing(profile), c.new_data ? new_data : old_data);
            EXPECT_EQ(names_in(parent), std::vector<std::string>{"User Data"});
        };
        run_sweep(c.when, plan);
    }
}

}  // namespace
}  // namespace larkspan::store
