// What manifests cost and save, in the same run, as ratios: a backup that hashes its
// files and writes a manifest against the same copy without, and a restore checked
// against the manifest against one that is not, each from a source in memory and (as
// root) from the disk; the check of a warm backup against `cat` reading the same files;
// and the list's totals of many backups from their manifests against a walk of each,
// warm and cold. The backup's and the restore's pairs also give the processor time they
// took (every thread, user and system): the part of the cost the program decides.
//
//   manifest_bench [--rounds N] [--dir FOLDER] [--scale F] [--backups N]
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "profile_tree.h"
#include "store/backup/backup_check.h"
#include "store/backup/backup_copy.h"
#include "store/backup/backup_totals.h"
#include "store/backup/manifest_file.h"
#include "store/fs/native_file_system.h"
#include "store/tree/folder_size.h"
#include "store/tree/remove_tree.h"
#include "store/tree/tree_copy.h"

namespace {

namespace fs = std::filesystem;
using namespace larkspan::bench;
namespace store = larkspan::store;

store::FileSystem& disk() {
    return store::native_file_system();
}

void no_progress(const store::CopyProgress&) {}

// The processor time this process has used so far, in every thread, user and system.
double processor_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto in_seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return in_seconds(usage.ru_utime) + in_seconds(usage.ru_stime);
}

// A backup as the backup job makes it, but for its name: hashed as copied, read-only, its
// manifest written and flushed.
void hashed_backup(const fs::path& source, const fs::path& backup) {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    store::copy_as_backup(disk(), source, backup, now, no_progress, {.flush = true});
}

// Lets the disk finish what earlier steps left to it (the removal of the last copy above
// all), so that no timed copy pays for another's work.
void settle() {
    run({"sync"});
}

// Drops every file's data and the folders from the page cache (run as root).
bool evict() {
    settle();
    if (std::FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w")) {
        const bool dropped = std::fputs("3", drop) >= 0;
        return std::fclose(drop) == 0 && dropped;
    }
    return false;
}

// Each pair's median time and their ratio; then the median of the ratios within each
// round, where the two ran minutes apart at most: the machine's drift over a run reaches
// both alike there, so that figure moves less from run to run.
void row(const char* what, const char* ours_name, const std::vector<double>& ours,
         const char* theirs_name, const std::vector<double>& theirs, const char* goal) {
    const double a = median(ours);
    const double b = median(theirs);
    std::vector<double> paired;
    for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
        if (theirs[i] > 0) {
            paired.push_back(ours[i] / theirs[i]);
        }
    }
    std::printf("%-44s %-10s %8.3f s  %-10s %8.3f s  ratio %5.2f  paired %5.2f  goal %s\n", what,
                ours_name, a, theirs_name, b, a / b, paired.empty() ? std::nan("") : median(paired),
                goal);
}

// One side of a pair: the folder it makes (cleared before each run) and how it makes it.
struct Contender {
    const char* name;
    fs::path made;
    std::function<void()> make;
};

// Whether each run of a pair finds its source in memory, as a copy of files just written
// does, or must read it from the disk (the page cache dropped first, as root).
enum class Source { warm, cold };

// Runs the pair `rounds` times after one uncounted round, each run on a cleared folder
// once the disk has settled, and the pair in turn (each goes first in every other round,
// so that neither always follows the other's work); prints their wall and processor times.
void compare(int rounds, const char* what, const Contender& ours, const Contender& theirs,
             const char* goal, Source source = Source::warm) {
    std::vector<double> wall[2];
    std::vector<double> processor[2];
    const Contender* pair[2] = {&ours, &theirs};
    for (int round = 0; round <= rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const int side = (round + turn) % 2;
            store::remove_tree(disk(), pair[side]->made);
            if (source == Source::cold) {
                evict();
            } else {
                settle();
            }
            const double before = processor_seconds();
            const double took = seconds(pair[side]->make);
            if (round > 0) {
                wall[side].push_back(took);
                processor[side].push_back(processor_seconds() - before);
            }
        }
    }
    row(what, ours.name, wall[0], theirs.name, wall[1], goal);
    row("  the same, processor time", ours.name, processor[0], theirs.name, processor[1], "");
}

}  // namespace

int main(int argc, char* argv[]) {
    TreeOptions options{.rounds = 5, .dir = fs::temp_directory_path() / "larkspan-manifest-bench"};
    int backups = 100;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (!options.read(flag, value) && flag == "--backups") {
            backups = std::max(1, std::atoi(value));
        }
    }
    const int rounds = options.rounds;
    const fs::path& dir = options.dir;
    const double scale = options.scale;
    const fs::path source = dir / "User Data";
    store::remove_tree(disk(), dir);
    fs::create_directories(source);
    const TreeShape shape = build_tree(source, scale);
    std::printf("%zu files, %zu folders, %.1f MB; %d rounds after one uncounted\n", shape.files,
                shape.folders, static_cast<double>(shape.bytes) / (1024.0 * 1024.0), rounds);

    // Backups, alternating: the plain copy of today and the hashed one.
    const fs::path plain = dir / "plain";
    const fs::path hashed = dir / "hashed";
    const Contender hashed_backups{"hashed", hashed, [&] { hashed_backup(source, hashed); }};
    const Contender plain_copies{
        "plain", plain,
        [&] { store::copy_with_progress(disk(), source, plain, no_progress, {.flush = true}); }};
    compare(rounds, "backup, flushed: hashed + manifest vs plain", hashed_backups, plain_copies,
            "<= 1.05");
    // Read from the disk, as a backup of a profile no longer in memory is.
    const bool can_evict = evict();
    if (can_evict) {
        compare(rounds, "  the same, cold source", hashed_backups, plain_copies, "<= 1.05",
                Source::cold);
    } else {
        std::printf("  cold: not measured (the page cache can only be dropped as root)\n");
    }

    // Restores of that backup, alternating: checked against its manifest, and not.
    const auto manifest = store::read_manifest(disk(), hashed).manifest;
    if (!manifest) {
        std::fprintf(stderr, "the backup has no manifest\n");
        return 1;
    }
    const fs::path restored = dir / "restored";
    store::CopyOptions unchecked;
    unchecked.flush = true;
    unchecked.leave_out = {store::manifest_name()};
    // As a restore does, the manifest read and held against its own hash within the time.
    const auto checked_restore = [&] {
        const auto read = store::read_manifest(disk(), hashed).manifest;
        if (!read || !store::copy_checked(disk(), hashed, restored, *read, no_progress, unchecked)
                          .problems.empty()) {
            std::fprintf(stderr, "the check found damage\n");
            std::exit(1);
        }
    };
    const Contender checked_restores{"checked", restored, checked_restore};
    const Contender unchecked_restores{
        "unchecked", restored,
        [&] { store::copy_with_progress(disk(), hashed, restored, no_progress, unchecked); }};
    compare(rounds, "restore, flushed: checked vs unchecked", checked_restores, unchecked_restores,
            "<= 1.05");
    if (can_evict) {
        compare(rounds, "  the same, from a cold backup", checked_restores, unchecked_restores,
                "<= 1.05", Source::cold);
    }

    // The check of a warm backup, on one thread and on all, against `cat` of its files.
    std::vector<double> one_thread;
    std::vector<double> all_threads;
    std::vector<double> cat_times;
    for (int round = 0; round <= rounds; ++round) {
        const double one = seconds([&] {
            if (!store::check_backup(disk(), hashed, *manifest, {.threads = 1}).empty()) {
                std::exit(1);
            }
        });
        const double all = seconds([&] { store::check_backup(disk(), hashed, *manifest); });
        const double c = seconds([&] {
            run({"find", hashed.string(), "-type", "f", "-exec", "cat", "{}", "+"});
        });
        if (round > 0) {
            one_thread.push_back(one);
            all_threads.push_back(all);
            cat_times.push_back(c);
        }
    }
    row("verify, warm, one thread vs cat", "verify", one_thread, "cat", cat_times, "");
    row("verify, warm, all threads vs cat", "verify", all_threads, "cat", cat_times, "disk-bound");
    const double gigabytes = static_cast<double>(shape.bytes) / 1e9;
    std::printf("verify, warm, one thread: %.2f GB/s (goal >= 1 GB/s per core)\n",
                gigabytes / median(one_thread));

    // The list's totals of many backups: each a linked copy of the hashed one, as repeat
    // backups of an unchanged profile are.
    store::remove_tree(disk(), plain);
    store::remove_tree(disk(), restored);
    const fs::path root = dir / "backups";
    fs::create_directories(root);
    std::vector<fs::path> listed;
    for (int i = 0; i < backups; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Chrome_2000-01-01_00-%02d-%02d", i / 60, i % 60);
        listed.push_back(root / name);
        run({"cp", "-al", hashed.string(), listed.back().string()});
    }
    const auto from_manifests = [&] {
        for (const auto& backup : listed) {
            if (!store::backup_totals(disk(), backup)) {
                std::exit(1);
            }
        }
    };
    const auto walked = [&] {
        for (const auto& backup : listed) {
            if (!store::tree_totals(disk(), backup, {})) {
                std::exit(1);
            }
        }
    };
    std::vector<double> manifest_warm;
    std::vector<double> walk_warm;
    std::vector<double> manifest_cold;
    std::vector<double> walk_cold;
    for (int round = 0; round <= rounds; ++round) {
        const double m = seconds(from_manifests);
        const double w = seconds(walked);
        if (round > 0) {
            manifest_warm.push_back(m);
            walk_warm.push_back(w);
        }
    }
    bool cold = true;
    for (int round = 0; round < std::min(rounds, 3) && cold; ++round) {
        cold = evict();
        manifest_cold.push_back(seconds(from_manifests));
        cold = cold && evict();
        walk_cold.push_back(seconds(walked));
    }
    std::printf("list of %d backups of %zu files:\n", backups, shape.files);
    row("  totals, warm: manifests vs walk", "manifests", manifest_warm, "walk", walk_warm, "");
    if (cold) {
        row("  totals, cold: manifests vs walk", "manifests", manifest_cold, "walk", walk_cold,
            "manifests <= 0.3 s");
    } else {
        std::printf("  cold: not measured (the page cache can only be dropped as root)\n");
    }
    store::remove_tree(disk(), dir);
    return 0;
}
