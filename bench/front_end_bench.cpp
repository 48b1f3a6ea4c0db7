// One backup of the same 20,000-file profile, made by the command line (the real program,
// `larkspan backup`, as a process) and by the window's core (the Backup button over a UI
// thread that runs every posted update), alternating in one run. Prints the medians and
// the ratio command line / window.
//
//   front_end_bench PROGRAM [--rounds N] [--dir FOLDER] [--scale F]
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "bench_tools.h"
#include "core/dialogs.h"
#include "core/shell.h"
#include "core/ui_queue.h"
#include "core/view.h"
#include "core/window_presenter.h"
#include "profile_tree.h"

namespace {

namespace fs = std::filesystem;
using namespace larkspan::bench;

// A window that shows nothing: the cost measured is the core's and the posting's.
class NoView final : public larkspan::View {
  public:
    void set_buttons_enabled(bool) override {}
    void show_progress(int) override {}
    void show_status(const std::string&) override {}
    void show_path(const std::string&) override {}
    void clear_list() override {}
    void append_row(const std::string&) override {}
    std::optional<std::size_t> selected_row() const override { return std::nullopt; }
    void show_title(const std::string&) override {}
    void show_browsers(const std::vector<std::string>&, std::size_t) override {}
    void show_settings(bool, bool) override {}
    void show_automatic(const larkspan::AutomaticRow&) override {}
    void show_backup_contents(const std::string&) override {}
    void close_window() override {}
    void job_started() override {}
    void job_ended(bool) override {}
};

class NoDialogs final : public larkspan::Dialogs {
  public:
    void show_error(const std::string& title, const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
    void show_warning(const std::string&, const std::string&) override {}
    bool ask_yes_no(const std::string&, const std::string&) override { return false; }
    std::optional<fs::path> pick_folder(const std::string&, const fs::path&) override {
        return std::nullopt;
    }
    std::optional<std::size_t> choose(const std::string&, const std::string&,
                                      const std::vector<std::string>&) override {
        return std::nullopt;
    }
    std::optional<fs::path> pick_save_file(const std::string&, const fs::path&) override {
        return std::nullopt;
    }
};

// The UI thread: the bench's own thread runs what the job posts, as an event loop would.
class Queue final : public larkspan::UiQueue {
  public:
    void post(std::function<void()> operation) override {
        {
            const std::lock_guard lock(mutex_);
            pending_.push_back(std::move(operation));
        }
        ready_.notify_one();
    }
    // Runs posted operations until `done` holds.
    void run_until(const std::function<bool()>& done) {
        while (!done()) {
            std::function<void()> operation;
            {
                std::unique_lock lock(mutex_);
                ready_.wait_for(lock, std::chrono::milliseconds(5),
                                [this] { return !pending_.empty(); });
                if (pending_.empty()) {
                    continue;
                }
                operation = std::move(pending_.front());
                pending_.pop_front();
            }
            operation();
        }
    }
    bool empty() {
        const std::lock_guard lock(mutex_);
        return pending_.empty();
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> pending_;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: front_end_bench PROGRAM [--rounds N] [--dir FOLDER] [--scale F]\n");
        return 2;
    }
    const fs::path program = fs::absolute(argv[1]);
    int rounds = 7;
    double scale = 1.0;
    fs::path dir = fs::temp_directory_path() / "larkspan-front-end-bench";
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--rounds") {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (flag == "--dir") {
            dir = argv[i + 1];
        } else if (flag == "--scale") {
            scale = std::atof(argv[i + 1]);
        }
    }
    fs::remove_all(dir);
    const fs::path local = dir / "Local";
    const fs::path data = local / "Google" / "Chrome" / "User Data";
    fs::create_directories(data);
    std::printf("Building the tree in %s ...\n", data.c_str());
    const TreeShape shape = build_tree(data, scale);
    std::printf("%zu files, %zu folders, %.1f MB\n", shape.files, shape.folders,
                static_cast<double>(shape.bytes) / (1024.0 * 1024.0));
    // The program finds the data folder by LOCALAPPDATA; the window's core is given it.
    setenv("LOCALAPPDATA", local.c_str(), 1);
    const fs::path program_folder = dir / "Program";
    fs::create_directories(program_folder);
    const fs::path command_root = dir / "by-command";
    const fs::path window_root = dir / "by-window";
    // The window backs up into the place it was given, as one the user set.
    const larkspan::Places places{data, program_folder / "backup_location.txt", window_root};

    bool command_made_backups = true;
    const auto by_command = [&] {
        run({program.string(), "backup", "--quiet", "--backup-root", command_root.string()});
        command_made_backups = command_made_backups && !fs::is_empty(command_root);
    };
    const auto by_window = [&] {
        NoView view;
        NoDialogs dialogs;
        larkspan::SystemShell shell;
        Queue queue;
        larkspan::WindowPresenter app(view, dialogs, shell, queue,
                                      larkspan::Machine::of_places(places));
        app.backup();
        queue.run_until([&] { return !app.busy() && queue.empty(); });
    };
    std::vector<double> command_times;
    std::vector<double> window_times;
    for (int round = 0; round <= rounds; ++round) {
        const auto fresh = [&] {
            fs::remove_all(command_root);
            fs::remove_all(window_root);
            fs::create_directories(command_root);
            fs::create_directories(window_root);
            run({"sync"});
        };
        double command = 0;
        double window = 0;
        fresh();
        if (round % 2 == 0) {
            command = seconds(by_command);
            fresh();
            window = seconds(by_window);
        } else {
            window = seconds(by_window);
            fresh();
            command = seconds(by_command);
        }
        if (!command_made_backups) {
            std::fprintf(stderr, "the command made no backup\n");
            return 1;
        }
        if (round > 0) {  // round 0 warms the cache
            command_times.push_back(command);
            window_times.push_back(window);
            std::printf("round %d: command line %.3f s, window %.3f s\n", round, command, window);
        }
    }
    const double ratio = median(command_times) / median(window_times);
    std::printf(
        "\n| backup of the profile | command line (median) | window (median) | ratio | goal |\n");
    std::printf("|---|---|---|---|---|\n");
    std::printf(
        "| `larkspan backup` vs the Backup button | %.3f s | %.3f s | %.2f | <= 1.05 %s |\n",
        median(command_times), median(window_times), ratio, ratio <= 1.05 ? "met" : "MISSED");
    fs::remove_all(dir);
    return 0;
}
