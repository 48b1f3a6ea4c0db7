// Copies and sizes a synthetic browser-profile-shaped tree with our store functions and
// with `cp -a` / `du -sb`, alternating them several times in one run, and prints the
// median times, the ratio ours/theirs and the goal for each. Warm cache: a first round is
// not counted. With --cold, every copy starts with the source's file data evicted from
// the page cache (by /proc/sys/vm/drop_caches where root may write it, else by
// posix_fadvise on every file, which leaves the folder metadata cached).
//
//   tree_bench [--rounds N] [--dir FOLDER] [--scale F] [--workers N] [--cold] [--keep]
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "core/backup_service.h"
#include "profile_tree.h"
#include "store/backup/catalogue.h"
#include "store/backup/check_record.h"
#include "store/backup/work_folders.h"
#include "store/fs/native_file_system.h"
#include "store/restore/staged_restore.h"
#include "store/tree/folder_size.h"
#include "store/tree/remove_tree.h"
#include "store/tree/tree_copy.h"
#include "store/tree/tree_walk.h"

namespace {

namespace fs = std::filesystem;
using namespace larkspan::bench;

larkspan::store::FileSystem& disk() {
    return larkspan::store::native_file_system();
}

// Drops the tree's file data from the page cache; says how.
const char* evict(const fs::path& root) {
    run({"sync"});
    if (std::FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w")) {
        const bool dropped = std::fputs("3", drop) >= 0;
        if (std::fclose(drop) == 0 && dropped) {
            return "drop_caches";
        }
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                close(fd);
            }
        }
    }
    return "posix_fadvise";
}

// Rewrites every fiftieth file (2 %) with new content and a new modification time.
void change_two_percent(const fs::path& root, std::mt19937_64& random) {
    std::size_t index = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && index++ % 50 == 0) {
            write_bytes(entry.path(), static_cast<std::size_t>(entry.file_size()), random);
        }
    }
}

// Bytes on the disk below `folders` together, a file linked from several counted once.
std::uintmax_t disk_usage(const std::vector<fs::path>& folders) {
    std::vector<std::string> arguments{"du", "-s", "-B1", "--total"};
    for (const auto& folder : folders) {
        arguments.push_back(folder.string());
    }
    // The last line reads "<bytes>\ttotal".
    const std::string text = output_of(arguments);
    const auto last_line = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
    return std::stoull(text.substr(last_line == std::string::npos ? 0 : last_line + 1));
}

using Row = std::function<void(const char*, const char*, const std::vector<double>&,
                               const std::vector<double>&, double)>;

// What a job reports and the browser it ends, for a backup run as the program runs one:
// nothing shown, no browser.
class BenchJob final : public larkspan::ProgressSink, public larkspan::Browser {
  public:
    void stage(larkspan::Stage) override {}
    void copied(const larkspan::store::CopyProgress&) override {}
    void end() override {}
    bool running() override { return false; }
    larkspan::Job job() { return {*this, stop_, *this}; }

  private:
    larkspan::StopSwitch stop_;
};

// A backup after a backup: unchanged files are linked to the earlier one. Against `cp -a`
// and `rsync -a --link-dest`, unchanged and with 2 % of the files changed, and the disk
// space the second backup adds.
bool incremental_rows(const fs::path& source, const fs::path& dir, int rounds, const Row& row) {
    const fs::path root = dir / "incremental";
    const fs::path cp_dst = dir / "incremental-cp";
    const fs::path rsync_dst = dir / "incremental-rsync";
    // As the program makes it: hashed, its manifest written, read-only, linked to the
    // newest backup where that one's manifest says a file is unchanged.
    const auto backup = [&] {
        BenchJob job;
        larkspan::Places places;
        places.data_folder = source;
        // The whole tree, as the tools it is held against copy it.
        return larkspan::BackupService(places, disk(), root)
            .back_up(job.job(), {.with_caches = true})
            .backup.path;
    };
    std::mt19937_64 random(7);
    std::vector<double> same_ours, same_cp, rsync_ours, rsync_theirs, changed_ours, changed_cp,
        checked_ours;
    double extra_share = 0;
    for (int round = 0; round <= rounds; ++round) {
        fs::remove_all(root);
        fs::create_directories(root);
        const fs::path first = backup();  // the earlier backup, untimed
        // Checked just now, as it is at most once in link_check_interval: the repeat backups
        // below are the common case, which reads nothing of it.
        const auto checked_now = [&] {
            larkspan::store::write_check_record(
                disk(), first,
                {larkspan::store::CheckRecord::State::sound,
                 std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now())});
        };
        checked_now();
        fs::path second;
        const auto clean = [&] {
            fs::remove_all(second);
            fs::remove_all(cp_dst);
            fs::remove_all(rsync_dst);
            run({"sync"});
        };
        clean();
        const double ours_same = seconds([&] { second = backup(); });
        if (round == 1) {
            const std::uintmax_t one = disk_usage({first});
            const std::uintmax_t both = disk_usage({first, second});
            extra_share = static_cast<double>(both - one) / static_cast<double>(one);
        }
        clean();
        const double cp_same = seconds([&] {
            run({"cp", "-a", source.string(), cp_dst.string()});
        });
        clean();
        const double rsync_same = seconds([&] {
            run({"rsync", "-a", "--link-dest=" + fs::absolute(first).string(),
                 source.string() + "/", rsync_dst.string()});
        });
        clean();
        const double ours_rsync = seconds([&] { second = backup(); });
        clean();
        change_two_percent(source, random);
        run({"sync"});
        const double ours_changed = seconds([&] { second = backup(); });
        clean();
        // Once a week: the newest is read against its manifest before it is linked to.
        larkspan::store::remove_check_record(disk(), first);
        const double ours_checked = seconds([&] { second = backup(); });
        checked_now();
        clean();
        const double cp_changed = seconds([&] {
            run({"cp", "-a", source.string(), cp_dst.string()});
        });
        clean();
        if (round > 0) {  // round 0 warms the cache
            same_ours.push_back(ours_same);
            same_cp.push_back(cp_same);
            rsync_ours.push_back(ours_rsync);
            rsync_theirs.push_back(rsync_same);
            changed_ours.push_back(ours_changed);
            changed_cp.push_back(cp_changed);
            checked_ours.push_back(ours_checked);
            std::printf(
                "incremental round %d: unchanged %.3f s (cp -a %.3f s, rsync %.3f s), "
                "2%% changed %.3f s (cp -a %.3f s), the newest checked first %.3f s\n",
                round, ours_same, cp_same, rsync_same, ours_changed, cp_changed, ours_checked);
        }
    }
    fs::remove_all(root);
    row("repeat backup, unchanged", "cp -a", same_ours, same_cp, 0.1);
    row("repeat backup, unchanged", "rsync -a --link-dest", rsync_ours, rsync_theirs, 0.5);
    row("repeat backup, 2% changed", "cp -a", changed_ours, changed_cp, 0.2);
    // The weekly check reads the earlier backup whole: near a copy's cost, never above it.
    row("repeat backup, 2% changed, newest checked first", "cp -a", checked_ours, changed_cp, 1.0);
    std::printf(
        "| disk space the repeat backup adds, of a full copy (`du -s`) | %.2f %% | | | "
        "<= 2 %% %s |\n",
        extra_share * 100, extra_share <= 0.02 ? "met" : "MISSED");
    return extra_share <= 0.02;
}

}  // namespace

int main(int argc, char* argv[]) {
    larkspan::bench::TreeOptions options{.rounds = 7,
                                         .dir = fs::temp_directory_path() / "larkspan-bench"};
    std::size_t workers = larkspan::store::worker_count(disk());
    bool keep = false;
    bool cold = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (flag == "--keep") {
            keep = true;  // leaves the tree behind, for profiling
            continue;
        }
        if (flag == "--cold") {
            cold = true;
            continue;
        }
        ++i;
        if (!options.read(flag, value) && flag == "--workers") {
            workers = static_cast<std::size_t>(std::atoi(value));
        }
    }
    const int rounds = options.rounds;
    const fs::path& dir = options.dir;
    const double scale = options.scale;
    const fs::path source = dir / "User Data";
    const fs::path ours_dst = dir / "copy-ours";
    const fs::path theirs_dst = dir / "copy-cp";
    fs::remove_all(dir);
    fs::create_directories(source);
    std::printf("Building the tree in %s ...\n", source.c_str());
    const TreeShape shape = build_tree(source, scale);
    std::printf("%zu files, %zu folders, %.1f MB\n", shape.files, shape.folders,
                static_cast<double>(shape.bytes) / (1024.0 * 1024.0));

    std::uintmax_t progress_calls = 0;
    const auto copy_ours = [&] {
        larkspan::store::copy_with_progress(
            disk(), source, ours_dst,
            [&](const larkspan::store::CopyProgress&) { ++progress_calls; }, {.workers = workers});
    };
    const auto copy_theirs = [&] { run({"cp", "-a", source.string(), theirs_dst.string()}); };
    const char* eviction = "";
    std::uintmax_t size_sum = 0;
    const auto size_ours = [&] {
        size_sum = larkspan::store::folder_size_bytes(disk(), source, {}).value_or(0);
    };
    const auto size_theirs = [&] { run({"du", "-sb", source.string()}); };
    std::uintmax_t counted = 0;
    const auto count_ours = [&] {
        counted =
            larkspan::store::count_files(disk(), source, larkspan::store::worker_count(disk()));
    };
    const auto count_theirs = [&] { run({"find", source.string(), "-type", "f"}); };

    // A backup as the backup job makes it: into an unfinished folder, flushed to the disk,
    // then named; against `cp -a` followed by `sync`.
    const fs::path backups_ours = dir / "backups-ours";
    const fs::path synced_theirs = dir / "copy-cp-sync";
    const auto backup_ours = [&] {
        larkspan::store::UnfinishedBackup unfinished(disk(), backups_ours, "Chrome");
        larkspan::store::copy_with_progress(
            disk(), source, unfinished.folder(), [](const larkspan::store::CopyProgress&) {},
            {.workers = workers, .flush = true, .clear_destination = false});
        unfinished.complete();
    };
    const auto backup_theirs = [&] {
        run({"cp", "-a", source.string(), synced_theirs.string()});
        run({"sync"});
    };
    // A restore onto a data folder that holds a profile already: staged beside it, flushed
    // and swapped in, until it is complete (the old data folder is removed after, as the
    // program does once it has said so), against removing the data folder and copying onto
    // it.
    const fs::path staged_data = dir / "restore-staged" / "User Data";
    const fs::path replaced_data = dir / "restore-replaced" / "User Data";
    std::unique_ptr<larkspan::store::SetAsideDataFolder> set_aside;
    const auto restore_ours = [&] {
        larkspan::store::StagedRestore staged(disk(), staged_data);
        larkspan::store::copy_with_progress(
            disk(), source, staged.folder(), [](const larkspan::store::CopyProgress&) {},
            {.workers = workers, .flush = true, .clear_destination = false});
        set_aside = staged.swap_in();
    };
    const auto restore_theirs = [&] {
        larkspan::store::remove_tree(disk(), replaced_data);
        larkspan::store::copy_with_progress(disk(), source, replaced_data,
                                            [](const larkspan::store::CopyProgress&) {},
                                            {.workers = workers});
    };

    std::vector<double> copy_a, copy_b, size_a, size_b, count_a, count_b, backup_a, backup_b,
        restore_a, restore_b;
    // Times `ours` and `theirs` in an order that alternates every round.
    bool cold_copy = false;      // set around the copies of a --cold run only
    bool settle_writes = false;  // set around the timings that flush to the disk
    const auto pair = [&](int round, const std::function<void()>& ours,
                          const std::function<void()>& theirs, std::vector<double>& ours_times,
                          std::vector<double>& theirs_times) {
        double a = 0;
        double b = 0;
        const auto prepare = [&] {
            if (cold_copy) {
                eviction = evict(source);
            }
            if (settle_writes) {
                run({"sync"});  // neither pays for the other's writes still on their way
            }
        };
        if (round % 2 == 0) {
            prepare();
            a = seconds(ours);
            prepare();
            b = seconds(theirs);
        } else {
            prepare();
            b = seconds(theirs);
            prepare();
            a = seconds(ours);
        }
        if (round > 0) {  // round 0 warms the cache
            ours_times.push_back(a);
            theirs_times.push_back(b);
        }
    };
    for (int round = 0; round <= rounds; ++round) {
        // Old copies are removed and flushed outside the timing.
        fs::remove_all(ours_dst);
        fs::remove_all(theirs_dst);
        run({"sync"});
        cold_copy = cold;
        pair(round, copy_ours, copy_theirs, copy_a, copy_b);
        cold_copy = false;
        // The copies' write-back would otherwise compete with the walks for the cores.
        run({"sync"});
        pair(round, size_ours, size_theirs, size_a, size_b);
        pair(round, count_ours, count_theirs, count_a, count_b);
        if (!cold) {
            fs::remove_all(backups_ours);
            fs::create_directories(backups_ours);
            fs::remove_all(synced_theirs);
            for (const auto& data : {staged_data, replaced_data}) {
                fs::remove_all(data.parent_path());
                fs::create_directories(data.parent_path());
                run({"cp", "-a", source.string(), data.string()});
            }
            run({"sync"});
            settle_writes = true;
            pair(round, backup_ours, backup_theirs, backup_a, backup_b);
            pair(round, restore_ours, restore_theirs, restore_a, restore_b);
            set_aside->remove();  // untimed: the restore was complete before
            set_aside.reset();
            settle_writes = false;
        }
        if (round > 0) {
            std::printf("round %d: copy %.3f s vs %.3f s, size %.4f s vs %.4f s", round,
                        copy_a.back(), copy_b.back(), size_a.back(), size_b.back());
            if (!cold) {
                std::printf(", backup %.3f s vs %.3f s, restore %.3f s vs %.3f s", backup_a.back(),
                            backup_b.back(), restore_a.back(), restore_b.back());
            }
            std::printf("\n");
        }
    }
    if (size_sum != shape.bytes || counted != shape.files) {
        std::fprintf(stderr, "wrong result: size %ju of %ju, count %ju of %zu\n", size_sum,
                     shape.bytes, counted, shape.files);
        return 1;
    }
    std::printf("\n%s cache, %zu copy workers%s%s\n", cold ? "Cold" : "Warm", workers,
                cold ? ", source evicted before each copy by " : "", cold ? eviction : "");
    std::printf(
        "| operation | ours (median) | standard tool (median) | ratio ours/theirs | goal |\n");
    std::printf("|---|---|---|---|---|\n");
    bool met = true;
    const auto row = [&met](const char* what, const char* tool, const std::vector<double>& ours,
                            const std::vector<double>& theirs, double goal) {
        const double ratio = median(ours) / median(theirs);
        met = met && ratio <= goal;
        std::printf("| %s vs `%s` | %.3f s | %.3f s | %.2f | <= %.1f %s |\n", what, tool,
                    median(ours), median(theirs), ratio, goal, ratio <= goal ? "met" : "MISSED");
    };
    row("copy_with_progress", "cp -a", copy_a, copy_b, cold ? 0.6 : 0.5);
    row("folder_size_bytes", "du -sb", size_a, size_b, 0.5);
    row("count_files", "find -type f", count_a, count_b, 1.0);
    if (!cold) {
        row("backup, flushed", "cp -a; sync", backup_a, backup_b, 0.5);
        row("staged restore until complete, flushed", "remove, then copy", restore_a, restore_b,
            0.5);
        met = incremental_rows(source, dir, rounds, row) && met;
    }
    std::printf("%s\n", met ? "All goals met." : "A goal was missed.");
    if (!keep) {
        fs::remove_all(dir);
    }
    return 0;
}
