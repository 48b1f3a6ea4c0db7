// What recording a backup's summary costs: reading the browser's own files from the copy
// just made and writing the summary beside the manifest, against the whole backup it ends,
// as a ratio; for a first backup and for a repeat one (unchanged files linked), whose own
// cost is smallest.
#include <cstdio>
#include <string>

#include "bench_tools.h"
#include "core/backup_service.h"
#include "core/browser_contents.h"
#include "core/browser_files/summary_json.h"
#include "profile_tree.h"
#include "store/folders.h"
#include "store/native_file_system.h"

namespace {

namespace fs = std::filesystem;
using namespace larkspan;
using namespace larkspan::bench;

class NoProgress final : public ProgressSink {
  public:
    void stage(Stage) override {}
    void copied(const store::CopyProgress&) override {}
};

class NoBrowser final : public Browser {
  public:
    void end() override {}
    bool running() override { return false; }
};

// The summary as a backup records it, of the copy at `copy`, without its writing.
std::string summary_of(const fs::path& copy) {
    const auto summary = browser_files::summarize(
        browser_contents::browser_files_in(store::native_file_system(), copy));
    return browser_files::json_text(browser_files::summary_json(summary), 2);
}

}  // namespace

int main(int argc, char* argv[]) {
    TreeOptions options{.rounds = 5, .dir = fs::temp_directory_path() / "larkspan-summary-bench"};
    for (int i = 1; i + 1 < argc; i += 2) {
        options.read(argv[i], argv[i + 1]);
    }
    const fs::path& dir = options.dir;
    const fs::path source = dir / "User Data";
    store::remove_tree(store::native_file_system(), dir);
    fs::create_directories(source);
    const TreeShape shape = build_tree(source, options.scale);
    const std::uintmax_t browser_bytes = write_browser_files(source, 3);
    std::printf("%zu files, %.1f MB, with the browser's own files of 3 profiles (%.1f MB); "
                "%d rounds after one uncounted\n",
                shape.files + 13, static_cast<double>(shape.bytes) / (1024.0 * 1024.0),
                static_cast<double>(browser_bytes) / (1024.0 * 1024.0), options.rounds);

    Places places;
    places.data_folder = source;
    const fs::path root = dir / "Backups";
    const BackupService service(places, store::native_file_system(), root);
    NoProgress progress;
    NoBrowser browser;
    std::vector<double> first, first_summary, repeat, repeat_summary;
    for (int round = 0; round <= options.rounds; ++round) {
        store::remove_tree(store::native_file_system(), root);
        StopSwitch stop;
        const Job job{progress, stop, browser};
        fs::path made;
        const double whole = seconds([&] { made = service.back_up(job).backup.path; });
        const double summary = seconds([&] { summary_of(made); });
        const double again = seconds([&] { made = service.back_up(job).backup.path; });
        const double again_summary = seconds([&] { summary_of(made); });
        if (round > 0) {
            first.push_back(whole);
            first_summary.push_back(summary);
            repeat.push_back(again);
            repeat_summary.push_back(again_summary);
        }
    }
    const auto row = [](const char* what, const std::vector<double>& part,
                        const std::vector<double>& whole) {
        std::printf("%-52s %8.4f s of %7.3f s  ratio %.3f  goal <= 0.03\n", what, median(part),
                    median(whole), median(part) / median(whole));
    };
    row("summary at the end of a first backup (median)", first_summary, first);
    row("summary at the end of a repeat backup (median)", repeat_summary, repeat);
    store::remove_tree(store::native_file_system(), dir);
    return 0;
}
