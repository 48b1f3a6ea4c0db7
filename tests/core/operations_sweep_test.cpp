// Every call the operations make, failed in turn and cut off in turn, as the window and the
// command line run them: whatever call fails, nothing the user had is lost, no partial copy
// is listed as a backup, the earlier backups stay as they were, and what says "complete"
// is exact. The sweep's file system takes one call at a time, so every run makes the same
// calls in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/backup_service.h"
#include "store/backup/check_record.h"
#include "store/backup/work_folders.h"
#include "store/fault/error.h"
#include "store/fs/native_file_system.h"
#include "store/restore/staged_restore.h"
#include "store/tree/tree_copy.h"
#include "support/browser_data.h"
#include "support/fault_sweep.h"
#include "support/file_times.h"
#include "support/quiet_job.h"
#include "support/sweep_trees.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;
using test::exact_tree;
using test::names_in;
using test::NoBrowser;
using test::NoProgress;
using test::QuietJob;
using test::service_over;
using test::SweepPlan;
using test::SweepRun;
using test::Tree;

// Whether a run threw the fault `F`: a deletion, that the backup is out of the list with a
// part of it left; a backup or a restore, that the disk did not confirm its last rename.
template <class F>
bool threw(const std::exception_ptr& thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const store::Error& error) {
        return error.is<F>();
    } catch (...) {
        return false;
    }
}

// The backups the records in `root` speak of, sorted.
std::vector<std::string> recorded_backups(const fs::path& root) {
    std::vector<std::string> backups;
    for (const std::string& record : test::records_in(root)) {
        backups.push_back(record.substr(std::string(".larkspan-record-").size()));
    }
    return backups;
}

class OperationsSweep : public ::testing::Test {
  protected:
    void run_sweep(const char* what, const SweepPlan& plan) {
        SCOPED_TRACE(what);
        const auto summary = test::sweep(store::native_file_system(), plan);
        std::printf("[  sweep   ] %s: %zu calls, %zu runs, %.2f s\n", what, summary.calls,
                    summary.runs, summary.took.count());
    }

    // Runs an operation of the service as a job does, on `fs`.
    template <class Operation>
    auto run(store::FileSystem& fs, const Operation& operation) {
        QuietJob quiet;
        return operation(service_over(profile, root, fs), quiet.job());
    }

    test::TempDir temp;
    const fs::path profile = temp / "Local" / "User Data";
    const fs::path root = temp / "Backups";
};

TEST_F(OperationsSweep, Backup) {
    const fs::path earlier = root / "Chrome_2000-01-01_00-00-00";
    struct Case {
        const char* what;
        bool incremental;
    };
    for (const Case c : {Case{"first backup", false}, Case{"incremental backup", true}}) {
        Tree source_before;
        Tree earlier_before;
        std::vector<store::SkippedFile> skipped;
        SweepPlan plan;
        plan.prepare = [&] {
            test::clear(temp / "Local");
            test::clear(root);
            test::make_sweep_profile(profile, "live");
            test::add_sparse_file(profile);
            fs::create_directories(root);
            if (c.incremental) {
                run(store::native_file_system(), [&](const BackupService& service, const Job& job) {
                    fs::rename(service.back_up(job).backup.path, earlier);
                    return 0;
                });
                test::write_file(profile / "Default" / "Storage" / "b", "changed since");
            }
            source_before = exact_tree(profile);
            earlier_before = test::tree_or_nothing(earlier);
        };
        plan.operation = [&](store::FileSystem& fs) {
            skipped.clear();
            skipped = run(fs, [&](const BackupService& service, const Job& job) {
                          return service.back_up(job);
                      }).skipped;
        };
        plan.recover = [&](store::FileSystem& fs) { store::remove_leftovers(fs, root); };
        plan.check = [&](const SweepRun& run) {
            EXPECT_EQ(exact_tree(profile), source_before) << "the profile is only read";
            EXPECT_EQ(test::tree_or_nothing(earlier), earlier_before)
                << "the earlier backup as it was";
            auto listed = test::listed_backups(root);
            listed.erase(std::remove(listed.begin(), listed.end(), earlier.filename().string()),
                         listed.end());
            // A backup whose name the disk did not confirm stays, whole, and says so.
            const bool unconfirmed =
                !run.crash && run.failed() && threw<store::fault::BackupNotConfirmed>(run.thrown);
            if (!run.crash && run.failed() && !unconfirmed) {
                EXPECT_TRUE(listed.empty()) << "a backup that failed is not listed";
            }
            if (unconfirmed) {
                ASSERT_EQ(listed.size(), 1u) << "kept";
                const auto record =
                    store::read_check_record(store::native_file_system(), root / listed[0]);
                EXPECT_TRUE(record && record->state == store::CheckRecord::State::unconfirmed)
                    << "recorded as never confirmed, for no later backup to link to";
            }
            ASSERT_LE(listed.size(), 1u);
            if (listed.size() == 1) {
                // What it left out is not there, not even in part: a folder it could not
                // read stands empty.
                Tree expected = test::without_caches(source_before);
                for (const auto& file : skipped) {
                    const std::string left_out = file.path.generic_string();
                    std::erase_if(expected, [&](const auto& entry) {
                        return entry.first.rfind(left_out + "/", 0) == 0 ||
                               (entry.first == left_out && entry.second != "<folder>");
                    });
                }
                EXPECT_EQ(test::backup_tree(root / listed[0]), test::without_write(expected))
                    << "a listed backup holds every file it did not report, exactly, and a "
                       "manifest they match";
            }
            if (!run.crash) {
                store::remove_leftovers(store::native_file_system(), root);
            }
            if (c.incremental) {
                listed.push_back(earlier.filename().string());
            }
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(names_in(root), listed) << "nothing else left once the leftovers are gone";
            const auto recorded = recorded_backups(root);
            EXPECT_TRUE(
                std::includes(listed.begin(), listed.end(), recorded.begin(), recorded.end()))
                << "no record of a backup that is not there";
        };
        run_sweep(c.what, plan);
    }
}

TEST_F(OperationsSweep, Restore) {
    const fs::path backup = root / "Chrome_2025-01-01_00-00-00";
    struct Case {
        const char* what;
        bool made;  // by a backup, with a manifest checked as it is copied
    };
    for (const Case c : {Case{"restore", false}, Case{"restore checked", true}}) {
        Tree old_data;
        Tree backup_before;
        Tree restored;  // what a restore that succeeded puts in place
        SweepPlan plan;
        plan.prepare = [&] {
            test::clear(temp / "Local");
            test::clear(root);
            test::make_sweep_profile(profile, "new");
            test::add_sparse_file(profile);
            // The caches a backup left out stay out; a folder put there by hand holds them.
            restored = c.made ? test::without_caches(exact_tree(profile)) : exact_tree(profile);
            if (c.made) {
                fs::create_directories(root);
                run(store::native_file_system(), [&](const BackupService& service, const Job& job) {
                    fs::rename(service.back_up(job).backup.path, backup);
                    return 0;
                });
            } else {
                test::make_sweep_profile(backup, "new");
                test::add_sparse_file(backup);
            }
            test::clear(profile);
            test::make_sweep_profile(profile, "old");
            old_data = exact_tree(profile);
            backup_before = exact_tree(backup);
        };
        plan.operation = [&](store::FileSystem& fs) {
            // As the front ends do: the data folder from before goes once the restore is done.
            const RestoreResult result = run(fs, [&](const BackupService& service, const Job& job) {
                return service.restore(service.backup_at(backup), job);
            });
            if (result.previous) {
                result.previous->remove();
            }
        };
        plan.recover = [&](store::FileSystem& fs) { service_over(profile, root, fs).recover(); };
        plan.check = [&](const SweepRun& run) {
            EXPECT_EQ(exact_tree(backup), backup_before) << "the backup is only read";
            const Tree now = test::tree_or_nothing(profile);
            const fs::path previous = profile.parent_path() / "User Data.larkspan-previous";
            const bool unconfirmed =
                !run.crash && run.failed() && threw<store::fault::SwapNotConfirmed>(run.thrown);
            if (unconfirmed) {
                // Swapped, but not confirmed on the disk: the data folder from before stays,
                // whole, through the next start, until the user removes it.
                EXPECT_EQ(test::tree_or_nothing(previous), old_data);
                service_over(profile, root).recover();
                EXPECT_EQ(test::tree_or_nothing(previous), old_data);
                test::clear(previous);
            }
            if (run.crash) {
                EXPECT_TRUE(now == old_data || now == restored)
                    << "after a crash and a start: the old data folder or the backup, whole";
            } else if (run.failed() && !unconfirmed) {
                EXPECT_EQ(now, old_data)
                    << "a restore that failed leaves the data folder as it was";
            } else {
                EXPECT_EQ(now, restored)
                    << "a restore that succeeded, or swapped unconfirmed, is the backup, exactly";
            }
            if (!run.crash) {
                service_over(profile, root).recover();
            }
            EXPECT_EQ(test::tree_or_nothing(profile), now)
                << "the next start keeps what is in place";
            EXPECT_EQ(names_in(profile.parent_path()), std::vector<std::string>{"User Data"})
                << "and leaves nothing beside it";
            // A claim its restore could not remove (cut off, or its removal failed) is free, and
            // the next backup's tidying takes it away.
            EXPECT_FALSE(store::being_read(store::native_file_system(), backup));
            store::remove_leftovers(store::native_file_system(), root);
            std::vector<std::string> backups_left = names_in(root);
            EXPECT_EQ(backups_left, std::vector<std::string>{backup.filename().string()})
                << "no claim on the backup left behind";
        };
        run_sweep(c.what, plan);
    }
}

// Gives every file below `folder` times of its own that are the same in every run.
void fix_times(const fs::path& folder) {
    int seed = 0;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        test::set_file_times(file, test::odd_times(seed++));
    }
}

// The tree with `file`'s time left out: a file the program writes anew has the time of its
// writing, which differs from run to run.
Tree without_time_of(Tree tree, const std::string& file) {
    if (auto found = tree.find(file); found != tree.end()) {
        found->second = found->second.substr(0, found->second.find(" | modified"));
    }
    return tree;
}

TEST_F(OperationsSweep, RestoreOneProfile) {
    const std::vector<test::TestProfile> then = {
        {"Default", "Ada", "", {}}, {"Profile 1", "Work", "", {}}, {"Profile 2", "Play", "", {}}};
    struct Case {
        const char* what;
        const char* profile;
    };
    for (const Case c : {Case{"one profile", "Profile 1"}, Case{"a profile added", "Profile 2"}}) {
        Tree old_data;
        Tree old_part;  // the profile's folder before
        Tree backup_before;
        Tree restored;  // what a restore that succeeded leaves
        fs::path backup;
        const auto lay_out = [&] {
            test::clear(temp / "Local");
            test::clear(root);
            test::write_browser_data(profile, then, "key");
            fix_times(profile);
            fs::create_directories(root);
            run(store::native_file_system(), [&](const BackupService& service, const Job& job) {
                backup = service.back_up(job).backup.path;
                return 0;
            });
            // Today: Profile 1 changed, Profile 2 gone from the folder and Local State.
            test::write_file(profile / "Local State",
                             test::local_state_json({then[0], then[1]}, "key"));
            test::write_file(profile / "Profile 1" / "History", "history of today");
            test::clear(profile / "Profile 2");
            fix_times(profile);
        };
        lay_out();
        run(store::native_file_system(), [&](const BackupService& service, const Job& job) {
            service.restore_profile(service.backup_at(backup), c.profile, job).previous->remove();
            return 0;
        });
        restored = without_time_of(exact_tree(profile), "Local State");
        SweepPlan plan;
        plan.prepare = [&] {
            lay_out();
            old_data = exact_tree(profile);
            old_part = test::tree_or_nothing(profile / c.profile);
            backup_before = exact_tree(backup);
        };
        plan.operation = [&](store::FileSystem& fs) {
            const RestoreResult result = run(fs, [&](const BackupService& service, const Job& job) {
                return service.restore_profile(service.backup_at(backup), c.profile, job);
            });
            if (result.previous) {
                result.previous->remove();
            }
        };
        plan.recover = [&](store::FileSystem& fs) { service_over(profile, root, fs).recover(); };
        // The data folder but for the restore's own work inside it (the part set aside, which
        // the next start removes where the restore could not).
        const auto data_now = [&] {
            Tree tree = test::tree_or_nothing(profile);
            std::erase_if(tree, [](const auto& entry) {
                return entry.first.find(".larkspan-previous") != std::string::npos;
            });
            return tree;
        };
        plan.check = [&](const SweepRun& run) {
            EXPECT_EQ(exact_tree(backup), backup_before) << "the backup is only read";
            const Tree now = data_now();
            const bool as_before = now == old_data;
            const bool as_restored = without_time_of(now, "Local State") == restored;
            const bool unconfirmed =
                !run.crash && run.failed() && threw<store::fault::SwapNotConfirmed>(run.thrown);
            if (unconfirmed) {
                // Swapped, but not confirmed on the disk: the profile from before stays, whole,
                // through the next start, until the user removes it.
                const fs::path kept = profile / (std::string(c.profile) + ".larkspan-previous");
                EXPECT_EQ(test::tree_or_nothing(kept), old_part);
                service_over(profile, root).recover();
                EXPECT_EQ(test::tree_or_nothing(kept), old_part);
                test::clear(kept);
            }
            if (run.crash) {
                EXPECT_TRUE(as_before || as_restored)
                    << "after a crash and a start: the data folder as it was, or with the "
                       "profile and its Local State entry both in";
            } else if (unconfirmed) {
                EXPECT_TRUE(as_restored) << "swapped unconfirmed: the profile is in";
            } else if (run.failed()) {
                EXPECT_TRUE(as_before) << "a restore that failed leaves the data folder as it was";
            } else {
                EXPECT_TRUE(as_restored) << "a restore that succeeded puts the profile in";
            }
            if (!run.crash) {
                service_over(profile, root).recover();
            }
            EXPECT_EQ(test::tree_or_nothing(profile), now)
                << "the next start keeps what is in place";
            EXPECT_EQ(names_in(profile.parent_path()), std::vector<std::string>{"User Data"})
                << "and leaves nothing of the restore beside the data folder";
            for (const std::string& name : names_in(profile)) {
                EXPECT_EQ(name.find(".larkspan-"), std::string::npos) << "nor inside it: " << name;
            }
            EXPECT_FALSE(store::being_read(store::native_file_system(), backup));
        };
        run_sweep(c.what, plan);
    }
}

TEST_F(OperationsSweep, Delete) {
    const fs::path kept = root / "Chrome_2000-01-01_00-00-00";
    const fs::path deleted = root / "Chrome_2001-01-01_00-00-00";
    Tree kept_before;
    Tree deleted_before;
    SweepPlan plan;
    plan.prepare = [&] {
        test::clear(root);
        test::clear(temp / "Local");
        test::make_sweep_profile(profile, "live");
        // The deleted backup is linked to the kept one throughout, as repeat backups are.
        fs::create_directories(root);
        run(store::native_file_system(), [&](const BackupService& service, const Job& job) {
            fs::rename(service.back_up(job).backup.path, kept);
            fs::rename(service.back_up(job).backup.path, deleted);
            return 0;
        });
        kept_before = exact_tree(kept);
        deleted_before = exact_tree(deleted);
    };
    plan.operation = [&](store::FileSystem& fs) {
        run(fs, [&](const BackupService& service, const Job& job) {
            service.delete_backup(service.backup_at(deleted), job);
            return 0;
        });
    };
    plan.recover = [&](store::FileSystem& fs) { store::remove_leftovers(fs, root); };
    plan.check = [&](const SweepRun& run) {
        EXPECT_EQ(exact_tree(kept), kept_before) << "the backup it shares files with is kept whole";
        const auto listed = test::listed_backups(root);
        const bool still_listed = listed.size() == 2;
        if (!run.crash) {
            EXPECT_TRUE(!still_listed || run.failed()) << "listed only when the deletion failed";
            if (run.failed() && !still_listed) {
                EXPECT_TRUE(threw<store::fault::BackupPartlyRemoved>(run.thrown))
                    << "out of the list, and says that a part of it stayed";
            }
        }
        if (still_listed) {
            EXPECT_EQ(exact_tree(deleted), deleted_before) << "a backup still listed is whole";
        }
        if (!run.crash) {
            store::remove_leftovers(store::native_file_system(), root);
        }
        EXPECT_EQ(names_in(root), listed) << "nothing else left once the leftovers are gone";
    };
    run_sweep("delete", plan);
}

}  // namespace
}  // namespace larkspan
