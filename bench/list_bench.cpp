// How long the window stops answering while the list is redrawn over large backups: a
// timer ticks every 2 ms on the UI thread during a redraw, and the longest gap between
// two ticks is the longest the window was busy with any one thing. The whole redraw is
// timed against `du -sb` over the same backups, in the same run.
//
//   list_bench [--backups N] [--files N] [--rounds N] [--dir FOLDER]
#include <fcntl.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "core/dialogs.h"
#include "core/shell.h"
#include "qt/qt_window.h"
#include "store/fs/native_file_system.h"
#include "store/tree/folder_size.h"

namespace {

namespace fs = std::filesystem;
using namespace larkspan::bench;

// Nobody to answer: a benchmark run shows no boxes and ends no browser.
class Silent final : public larkspan::Dialogs, public larkspan::Shell {
  public:
    // Errors go to stderr, so they show up without mixing with the results table.
    void show_error(const std::string& title, const std::string& text) override {
        std::fprintf(stderr, "error: %s: %s\n", title.c_str(), text.c_str());
    }
    void show_warning(const std::string&, const std::string&) override {}
    bool ask_yes_no(const std::string&, const std::string&) override { return false; }
    std::optional<fs::path> pick_folder(const std::string&, const fs::path&) override { return {}; }
    std::optional<std::size_t> choose(const std::string&, const std::string&,
                                      const std::vector<std::string>&) override {
        return {};
    }
    std::optional<fs::path> pick_save_file(const std::string&, const fs::path&) override {
        return {};
    }
    // Gives a browser that is never running, whichever one was found, so nothing is ended or
    // waited for.
    std::unique_ptr<larkspan::Browser> browser(const larkspan::FoundBrowser&) override {
        class None final : public larkspan::Browser {
          public:
            void end() override {}
            bool running() override { return false; }
        };
        return std::make_unique<None>();
    }
    void open_folder(const fs::path&) override {}
};

// Backups shaped like profiles: files of 1 to 4 KB, 100 to a folder.
void make_backups(const fs::path& root, int backups, int files) {
    // One buffer serves every file and must be at least as long as the largest write: 1024 + 3071
    // = 4095 bytes.
    const std::string content(4096, 'x');
    for (int b = 0; b < backups; ++b) {
        // The default 10 backups get the days 10 to 19. The names have to begin with "Chrome", the
        // name the listing in `main` asks for.
        const fs::path backup = root / ("Chrome_2025-01-" + std::to_string(10 + b) + "_00-00-00");
        for (int f = 0; f < files; ++f) {
            const fs::path folder = backup / "Default" / ("d" + std::to_string(f / 100));
            // Makes each folder once, at its first file: files 200 to 299 go into d2, made when
            // `f` is 200. The parent folders and the root come with it.
            if (f % 100 == 0) {
                fs::create_directories(folder);
            }
            // Sizes vary but repeat from run to run: file 0 has 1024 bytes, file 1 has 1061, and
            // file 100 has 1024 + 3700 % 3072 = 1652.
            std::ofstream(folder / std::to_string(f), std::ios::binary)
                .write(content.data(), 1024 + (f * 37) % 3072);
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    int backups = 10;
    int files = 20'000;
    int rounds = 5;
    fs::path dir = fs::temp_directory_path() / "larkspan-list-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--backups") {
            backups = std::max(1, std::atoi(argv[i + 1]));
        } else if (flag == "--files") {
            files = std::max(1, std::atoi(argv[i + 1]));
        } else if (flag == "--rounds") {
            // At least one round has to be counted, because the worst gap and the medians below
            // read from lists that must not be empty.
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (flag == "--dir") {
            dir = argv[i + 1];
        }
    }
    // Has to come before the QApplication, which picks its platform when constructed. A platform
    // the user has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt is shown only the program name, so it does not parse the bench's own flags. QApplication
    // keeps a reference to this variable, which must therefore live as long as the application.
    int qt_argc = 1;
    QApplication application(qt_argc, argv);

    const fs::path root = dir / "Backups";
    // Deletes the whole folder, so --dir must name one that holds nothing else.
    fs::remove_all(dir);
    std::printf("Making %d backups of %d files in %s ...\n", backups, files, root.c_str());
    make_backups(root, backups, files);
    // Every place the program uses is in the benchmark's folder.
    const fs::path location_file = dir / "backup_location.txt";
    // The temporary stream closes at the end of the statement, so the path is in the file before
    // the window is made.
    std::ofstream(location_file) << root.string();
    const larkspan::Places places{dir / "Local" / "Google" / "Chrome" / "User Data", location_file,
                                  dir / "Chrome_Backups"};

    // Serves as both dialogs and shell, and is declared before the window so that it outlives it.
    Silent silent;
    larkspan::LarkspanWindow window(silent, larkspan::Machine::of_places(places), &silent);
    larkspan::WindowPresenter& app = window.core();
    window.show();

    std::vector<double> gaps, redraws, dus, sync_sums;
    for (int round = 0; round <= rounds; ++round) {
        QElapsedTimer since_tick;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(2);
        // Each tick measures the time since the one before. An idle thread shows about 2 ms; one
        // piece of work that holds the thread for 30 ms delays the next tick and shows as a gap of
        // about that length.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, since_tick.nsecsElapsed());
            since_tick.restart();
        });
        // Let the ticks settle, then redraw from inside the event loop, as a click would.
        ticker.start();
        since_tick.start();
        QElapsedTimer redraw;
        // Clears the gaps seen while starting up, so only those from the redraw on count. The
        // lambda refers to this round's locals, which is sound because the loop below does not end
        // before it has run.
        QTimer::singleShot(20, [&] {
            longest = 0;
            redraw.start();
            app.refresh_backup_list();
        });
        // `redraw` is valid only once the timer above has fired; without that test, a list still
        // complete from the round before would end the loop at once. The wait blocks until an
        // event comes, and the ticks provide one about every 2 ms, so the condition is asked again
        // soon.
        while (!redraw.isValid() || !app.list_complete()) {
            application.processEvents(QEventLoop::WaitForMoreEvents);
        }
        const double redraw_seconds = static_cast<double>(redraw.nsecsElapsed()) / 1e9;
        ticker.stop();
        const auto sync_start = Clock::now();
        // Adds up the same folders directly on this thread, to show how long the window would be
        // blocked without the work being split. The ticker is stopped by now, so this does not
        // count as a gap.
        for (const auto& folder : larkspan::store::list_backups(
                 larkspan::store::native_file_system(), app.backup_root(), "Chrome")) {
            larkspan::store::folder_size_bytes(larkspan::store::native_file_system(), folder.path);
        }
        const double sync_seconds =
            std::chrono::duration<double>(Clock::now() - sync_start).count();
        const double du_seconds = seconds([&] { run({"du", "-sb", root.string()}); });
        if (round > 0) {  // round 0 warms the cache
            gaps.push_back(static_cast<double>(longest) / 1e6);
            redraws.push_back(redraw_seconds);
            sync_sums.push_back(sync_seconds);
            dus.push_back(du_seconds);
            std::printf("round %d: longest gap %.1f ms, redraw %.3f s, du -sb %.3f s\n", round,
                        gaps.back(), redraw_seconds, du_seconds);
        }
    }
    // The worst round is taken rather than the median, as a single long freeze is what a user
    // would notice.
    const double worst_gap = *std::max_element(gaps.begin(), gaps.end());
    std::printf("\n%d backups x %d files, %d rounds\n", backups, files, rounds);
    std::printf("| measure | value | goal |\n|---|---|---|\n");
    std::printf("| longest UI-thread gap during a redraw (worst round) | %.1f ms | <= 50 ms %s |\n",
                worst_gap, worst_gap <= 50 ? "met" : "MISSED");
    // Only for comparison, so the row has no goal.
    std::printf("| the same sums on the UI thread would block it for | %.3f s | |\n",
                median(sync_sums));
    std::printf(
        "| whole redraw vs `du -sb` over the backups (medians) | %.3f s vs %.3f s, "
        "ratio %.2f | |\n",
        median(redraws), median(dus), median(redraws) / median(dus));

    fs::remove_all(dir);
    // Unlike the printed table, the exit code can be tested by a script: 1 when the goal is
    // missed. The gap is compared unrounded, so 50.04 prints as 50.0 and still misses.
    return worst_gap <= 50 ? 0 : 1;
}
