// A backup of a Windows profile, as the program makes it (hashed, its manifest written,
// read-only, flushed), with its caches left out as by default and with them, alternated in
// one run; the medians, their ratio, and what each copied. `cp -a` of the whole profile,
// flushed, in the same rounds, for scale.
//
//   cache_bench [--rounds N] [--dir FOLDER] [--scale F]
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench_tools.h"
#include "core/backup_service.h"
#include "profile_tree.h"
#include "store/fs/native_file_system.h"

namespace {

namespace fs = std::filesystem;
using namespace larkspan::bench;

// Plays all the parts a job needs, the progress sink, the stop switch and the browser, so a backup
// runs with no window and nothing to close. Each progress report replaces the one before, so after
// the backup `last` holds the final totals.
class BenchJob final : public larkspan::ProgressSink, public larkspan::Browser {
  public:
    void stage(larkspan::Stage) override {}
    void copied(const larkspan::store::CopyProgress& progress) override { last = progress; }
    void end() override {}
    bool running() override { return false; }
    larkspan::Job job() { return {*this, stop_, *this}; }
    larkspan::store::CopyProgress last;

  private:
    larkspan::StopSwitch stop_;
};

}  // namespace

int main(int argc, char* argv[]) {
    TreeOptions options{.rounds = 5, .dir = fs::temp_directory_path() / "larkspan-cache-bench"};
    // Flags are read in pairs. A last flag without a value is ignored, and so is an unknown pair,
    // since the result of `read` is dropped.
    for (int i = 1; i + 1 < argc; i += 2) {
        options.read(argv[i], argv[i + 1]);
    }
    const fs::path source = options.dir / "User Data";
    const fs::path root = options.dir / "Backups";
    const fs::path cp_copy = options.dir / "copy-cp";
    // The whole folder is deleted here and again at the end, so --dir must name one that holds
    // nothing else.
    fs::remove_all(options.dir);
    fs::create_directories(source);
    std::printf("Building a Windows profile in %s ...\n", source.c_str());
    const TreeShape shape = build_tree(source, options.scale, ProfileShape::windows_caches);
    const auto mb = [](std::uintmax_t bytes) { return static_cast<double>(bytes) / (1 << 20); };
    std::printf("%zu files, %zu folders, %.1f MB; of it in caches: %zu files, %.1f MB\n",
                shape.files, shape.folders, mb(shape.bytes), shape.cache_files,
                mb(shape.cache_bytes));

    larkspan::Places places;
    places.data_folder = source;
    const larkspan::BackupService service(places, larkspan::store::native_file_system(), root);
    std::uintmax_t copied_without = 0;
    std::uintmax_t copied_with = 0;
    std::uintmax_t files_without = 0;
    std::uintmax_t files_with = 0;
    // A new BenchJob each time keeps one backup's counts out of the next. The two results are
    // overwritten on each call, so after the loop they describe the last round.
    const auto backup = [&](bool with_caches, std::uintmax_t& bytes, std::uintmax_t& files) {
        BenchJob job;
        service.back_up(job.job(), {.with_caches = with_caches});
        bytes = job.last.bytes_done;
        files = job.last.files_total;
    };
    std::vector<double> without, with, cp;
    // One round more than asked for: --rounds 5 runs rounds 0 to 5 and keeps five.
    for (int round = 0; round <= options.rounds; ++round) {
        // Each a first backup: the earlier ones and the copy removed, flushed, untimed.
        run({"chmod", "-R", "u+w", options.dir.string()});
        // Works only after the chmod above, as the backups of the last round are read-only.
        fs::remove_all(root);
        fs::remove_all(cp_copy);
        fs::create_directories(root);
        // Writes out the deletions now, so that they are not charged to the first timed backup.
        run({"sync"});
        const auto time_without = [&] { backup(false, copied_without, files_without); };
        const auto time_with = [&] { backup(true, copied_with, files_with); };
        // `cp` does not flush what it writes, so its sync is inside the timed work, to compare
        // with a backup that flushes its own.
        const auto time_cp = [&] {
            run({"cp", "-a", source.string(), cp_copy.string()});
            run({"sync"});
        };
        double a = 0;
        double b = 0;
        double c = 0;
        // Even rounds start without caches and odd rounds with them, so neither kind always gets
        // the benefit or the cost of going second. The sync between them keeps one's leftover
        // writes out of the other's time.
        if (round % 2 == 0) {
            a = seconds(time_without);
            run({"sync"});
            b = seconds(time_with);
        } else {
            b = seconds(time_with);
            run({"sync"});
            a = seconds(time_without);
        }
        run({"sync"});
        c = seconds(time_cp);
        if (round > 0) {  // round 0 warms the cache
            without.push_back(a);
            with.push_back(b);
            cp.push_back(c);
            std::printf("round %d: caches left out %.3f s, with caches %.3f s, cp -a %.3f s\n",
                        round, a, b, c);
        }
    }
    // A time counts only if the right files were copied. With 1000 files, 300 of them in caches,
    // the counts must be 1000 and 700. On a mismatch the folder is left in place.
    if (files_with != shape.files || files_without != shape.files - shape.cache_files) {
        std::fprintf(stderr, "wrong count: %ju and %ju files copied of %zu and %zu\n",
                     files_without, files_with, shape.files - shape.cache_files, shape.files);
        return 1;
    }
    // Below 1 means leaving the caches out is faster: 1.5 s against 2.0 s gives 0.75.
    const double ratio = median(without) / median(with);
    std::printf(
        "\n| backup of a Windows profile, flushed | caches left out (median) | with caches "
        "(median) | ratio | `cp -a; sync` of all (median) |\n|---|---|---|---|---|\n");
    std::printf(
        "| %zu and %zu files, %.1f and %.1f MB copied | %.3f s | %.3f s | %.2f | %.3f s |\n",
        static_cast<std::size_t>(files_without), static_cast<std::size_t>(files_with),
        mb(copied_without), mb(copied_with), median(without), median(with), ratio, median(cp));
    // The last round's backups are still there and read-only.
    run({"chmod", "-R", "u+w", options.dir.string()});
    fs::remove_all(options.dir);
    return 0;
}
