// What recording a backup's summary costs the backup: the same backup copy (hashed, linked
// to the one before, manifest, read-only, flushed), with the summary read from the copy as
// it goes and written beside the manifest, and without; alternated in one run, for a first
// backup and for a repeat one, whose own cost is smallest. Also the time the summary keeps
// the backup waiting once its last file is in (what is left of the reading then, and the
// writing), as a part of the whole backup.
#include <cstdio>
#include <optional>
#include <string>

#include "bench_tools.h"
#include "core/browser_files/browser_json.h"
#include "core/browser_files/summary_json.h"
#include "core/summary_reader.h"
#include "profile_tree.h"
#include "store/backup/backup_copy.h"
#include "store/backup/manifest_file.h"
#include "store/backup/summary_file.h"
#include "store/fs/native_file_system.h"
#include "store/fs/whole_paths.h"
#include "store/tree/remove_tree.h"

namespace {

namespace fs = std::filesystem;
using namespace larkspan;
using namespace larkspan::bench;

store::FileSystem& disk() {
    return store::native_file_system();
}

struct Timed {
    double whole = 0;
    double at_end = 0;  // the summary's part after the last file
};

// A backup of `source` into `backup`, linked to `earlier` where given, as the backup job
// copies it; with the summary or without.
Timed back_up(const fs::path& source, const fs::path& backup,
              const std::optional<fs::path>& earlier, bool with_summary) {
    Timed timed;
    const auto start = Clock::now();
    store::make_folders(disk(), backup);
    std::optional<store::Manifest> earlier_manifest;
    store::CopyOptions options;
    options.flush = true;
    options.clear_destination = false;
    if (earlier) {
        earlier_manifest = store::read_manifest(disk(), *earlier).manifest;
        options.link_from = *earlier;
        options.link_records = earlier_manifest ? &*earlier_manifest : nullptr;
    }
    std::optional<SummaryReader> summary;
    if (with_summary) {
        summary.emplace(disk(), source, backup);
        options.file_copied = [&summary](const store::PathText& rel_path,
                                         const store::FileOutcome& outcome) {
            summary->copied(rel_path, outcome);
        };
        options.before_flush = [&] {
            timed.at_end = seconds([&] {
                store::write_summary(
                    disk(), backup,
                    browser_files::json_text(browser_files::summary_json(summary->finish()), 2) +
                        "\n");
            });
        };
    }
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    store::copy_as_backup(
        disk(), source, backup, now, [](const store::CopyProgress&) {}, options);
    timed.whole = std::chrono::duration<double>(Clock::now() - start).count();
    return timed;
}

}  // namespace

int main(int argc, char* argv[]) {
    TreeOptions options{.rounds = 5, .dir = fs::temp_directory_path() / "larkspan-summary-bench"};
    for (int i = 1; i + 1 < argc; i += 2) {
        options.read(argv[i], argv[i + 1]);
    }
    const fs::path& dir = options.dir;
    const fs::path source = dir / "User Data";
    store::remove_tree(disk(), dir);
    fs::create_directories(source);
    const TreeShape shape = build_tree(source, options.scale);
    const std::uintmax_t browser_bytes = write_browser_files(source, 3);
    std::printf(
        "%zu files, %.1f MB, and the browser's own files of 3 profiles (%.1f MB); "
        "%d rounds after one uncounted\n",
        shape.files + 11, static_cast<double>(shape.bytes) / (1024.0 * 1024.0),
        static_cast<double>(browser_bytes) / (1024.0 * 1024.0), options.rounds);

    struct Series {
        std::vector<double> with, without, at_end;
    };
    Series first;
    Series repeat;
    for (int round = 0; round <= options.rounds; ++round) {
        // Alternated, the order swapped each round, so drift reaches both alike.
        for (const bool with_summary : {round % 2 == 0, round % 2 != 0}) {
            const fs::path base = dir / (with_summary ? "with" : "without");
            store::remove_tree(disk(), base);
            run({"sync"});
            const Timed made = back_up(source, base / "first", std::nullopt, with_summary);
            const Timed again = back_up(source, base / "repeat", base / "first", with_summary);
            if (round == 0) {
                continue;
            }
            (with_summary ? first.with : first.without).push_back(made.whole);
            (with_summary ? repeat.with : repeat.without).push_back(again.whole);
            if (with_summary) {
                first.at_end.push_back(made.at_end);
                repeat.at_end.push_back(again.at_end);
            }
        }
    }
    const auto row = [](const char* what, const Series& series) {
        const double with = median(series.with);
        const double without = median(series.without);
        std::printf(
            "%s backup: with the summary %.3f s, without %.3f s, ratio %.3f; left at its "
            "end %.4f s (%.1f %% of the backup); goal <= 1.03\n",
            what, with, without, with / without, median(series.at_end),
            100.0 * median(series.at_end) / with);
    };
    row("first", first);
    row("repeat", repeat);
    store::remove_tree(disk(), dir);
    return 0;
}
