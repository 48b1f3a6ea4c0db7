// Larkspan (the real program, run as a process) against the backup tools people use in its
// place: `rsync -a --link-dest` snapshots, restic and borg, each with a local store, all
// on the same synthetic profile in one run. Every round, in an order that turns each
// round: a first backup into an empty store, a repeat backup with 2 % of the files
// changed, the disk the two backups take, and a restore of the newest (Larkspan's in place
// of the data folder, the others' into an empty folder), each command followed by `sync`
// inside its time. Then the lists of --backups backups, warm and (as root, with the page
// cache dropped before each) cold. Prints the medians, the ratio ours/theirs, the fastest
// peer, and each tool's peak memory. A first round warms the cache and is not counted.
//
//   peer_bench PROGRAM [--rounds N] [--dir FOLDER] [--scale F | --files N] [--backups N]
//                      [--keep]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "backup_tools.h"
#include "bench_tools.h"
#include "profile_tree.h"

namespace {

namespace fs = std::filesystem;
using namespace larkspan::bench;

// The profile at scale 1: 19,600 small, 300 medium and 5 large files.
constexpr double files_at_scale_one = 19'905;
// Room the run needs, in trees: the data folder, four stores, a restore beside them and
// Larkspan's staged copy.
constexpr double trees_of_room = 7.5;
constexpr double tree_bytes_at_scale_one = 536e6;

volatile std::sig_atomic_t stop_signal = 0;

extern "C" void on_stop(int signal) {
    stop_signal = signal;
}

// Ctrl-C ends the command running (it shares our terminal) and the run, which then cleans
// up after itself.
void check_stop() {
    if (stop_signal != 0) {
        throw std::runtime_error("stopped");
    }
}

// restore_said: until the restore says it is done, where it says so before it returns.
enum Step {
    first,
    repeat,
    restore,
    restore_said,
    list,
    list_json,
    list_cold,
    list_json_cold,
    disk,
    steps
};

struct Results {
    std::vector<double> values[steps];
    long peak_kb[steps] = {};
    std::uintmax_t cache_bytes = 0;
};

bool can_drop_caches() {
    std::FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w");
    return drop != nullptr && std::fclose(drop) == 0;
}

void drop_caches() {
    run({"sync"});
    std::FILE* drop = std::fopen("/proc/sys/vm/drop_caches", "w");
    if (drop == nullptr || std::fputs("3", drop) < 0 || std::fclose(drop) != 0) {
        throw std::runtime_error("cannot drop the page cache");
    }
}

// Runs `command` and takes its time; with `flushed`, the `sync` after it is in that time
// (a backup is not made until it is on the disk), else after it. The disk is settled
// before, so no command pays for another's writes.
std::string timed(Step step, const Command& command, Results& results, bool counted, bool flushed) {
    check_stop();
    run({"sync"});
    const auto start = Clock::now();
    Finished finished = execute(command.arguments, command.folder, true);
    if (flushed) {
        run({"sync"});
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (!flushed) {
        run({"sync"});
    }
    check_stop();
    if (counted) {
        results.values[step].push_back(elapsed);
        results.peak_kb[step] = std::max(results.peak_kb[step], finished.peak_kb);
        if (step == restore) {
            results.values[restore_said].push_back(
                finished.first_line
                    ? std::chrono::duration<double>(*finished.first_line - start).count()
                    : elapsed);
        }
    }
    return std::move(finished.output);
}

std::uintmax_t disk_usage(const std::vector<fs::path>& folders) {
    std::vector<std::string> arguments{"du", "-s", "-B1", "--total"};
    for (const auto& folder : folders) {
        arguments.push_back(folder.string());
    }
    const std::string text = output_of(arguments);
    const auto last_line = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
    return std::stoull(text.substr(last_line == std::string::npos ? 0 : last_line + 1));
}

// The files below `folder` and their bytes.
std::pair<std::size_t, std::uintmax_t> tally(const fs::path& folder) {
    std::size_t files = 0;
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink()) {
            ++files;
            bytes += entry.file_size();
        }
    }
    return {files, bytes};
}

// Rewrites every fiftieth file (2 %) with new content of its size and a new time.
void change_two_percent(const fs::path& root, std::mt19937_64& random) {
    std::size_t index = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && index++ % 50 == 0) {
            write_bytes(entry.path(), static_cast<std::size_t>(entry.file_size()), random);
        }
    }
}

// The order of the tools in `round`: each round starts one further on.
std::vector<std::size_t> order(std::size_t tools, int round) {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < tools; ++i) {
        indices.push_back((i + static_cast<std::size_t>(round)) % tools);
    }
    return indices;
}

// The scratch folder goes when the run ends, however it ends.
class Scratch {
  public:
    Scratch(fs::path folder, bool keep) : folder_(std::move(folder)), keep_(keep) {
        remove_all_writable(folder_);
        fs::create_directories(folder_);
    }
    ~Scratch() {
        if (!keep_) {
            try {
                remove_all_writable(folder_);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "cannot remove %s: %s\n", folder_.c_str(), error.what());
            }
        }
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

  private:
    fs::path folder_;
    bool keep_;
};

std::string seconds_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, value < 0.1 ? "%.4f s" : "%.3f s", value);
    return text;
}

std::string megabytes_text(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024.0));
    return text;
}

// One row: Larkspan's median, each peer's with ours/theirs, and the peer with the least.
void print_row(const char* what, Step step, const std::vector<std::unique_ptr<BackupTool>>& tools,
               const std::vector<Results>& results, bool bytes) {
    const auto text = [bytes](double value) {
        return bytes ? megabytes_text(value) : seconds_text(value);
    };
    if (results[0].values[step].empty()) {
        return;
    }
    const double ours = median(results[0].values[step]);
    std::printf("| %s | %s |", what, text(ours).c_str());
    std::optional<std::size_t> least;
    for (std::size_t i = 1; i < tools.size(); ++i) {
        if (results[i].values[step].empty()) {
            std::printf(" — |");
            continue;
        }
        const double theirs = median(results[i].values[step]);
        std::printf(" %s (%.2f) |", text(theirs).c_str(), ours / theirs);
        if (!least || theirs < median(results[*least].values[step])) {
            least = i;
        }
    }
    std::printf(" %s |\n", least ? tools[*least]->name().c_str() : "");
}

// A wrong command line.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    fs::path program;
    TreeOptions tree{.rounds = 5, .dir = fs::temp_directory_path() / "larkspan-peer-bench"};
    int backups = 100;
    bool keep = false;
};

Options read_options(int argc, char* argv[]) {
    if (argc < 2) {
        throw UsageError(
            "usage: peer_bench PROGRAM [--rounds N] [--dir FOLDER] [--scale F | --files N] "
            "[--backups N] [--keep]");
    }
    Options options;
    options.program = fs::absolute(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--keep") {
            options.keep = true;  // leaves the scratch folder behind, to look into
            continue;
        }
        const char* value = i + 1 < argc ? argv[++i] : "";
        if (flag == "--files") {
            options.tree.scale = std::atof(value) / files_at_scale_one;
        } else if (flag == "--backups") {
            options.backups = std::max(1, std::atoi(value));
        } else if (!options.tree.read(flag, value)) {
            throw UsageError("unknown option " + flag);
        }
    }
    return options;
}

int bench(const Options& options) {
    const fs::path& dir = options.tree.dir;
    const int rounds = options.tree.rounds;
    fs::create_directories(dir);
    const double room = trees_of_room * tree_bytes_at_scale_one * options.tree.scale;
    if (static_cast<double>(fs::space(dir).available) < room) {
        std::fprintf(stderr, "%s has %.1f GB free; this run needs about %.1f GB\n", dir.c_str(),
                     static_cast<double>(fs::space(dir).available) / 1e9, room / 1e9);
        return 1;
    }
    const Scratch scratch(dir, options.keep);
    const fs::path data = point_environment(dir);
    fs::create_directories(data);
    std::printf("Building the tree in %s ...\n", data.c_str());
    const TreeShape shape = build_tree(data, options.tree.scale);
    std::printf("%zu files, %zu folders, %.1f MB\n", shape.files, shape.folders,
                static_cast<double>(shape.bytes) / (1024.0 * 1024.0));
    const std::string rsync_version = output_of({"rsync", "--version"});
    std::printf("%s\n", rsync_version.substr(0, rsync_version.find('\n')).c_str());
    std::printf("%s", output_of({"restic", "version"}).c_str());
    std::printf("%s", output_of({"borg", "--version"}).c_str());

    std::vector<std::unique_ptr<BackupTool>> tools;
    tools.push_back(larkspan_tool(options.program, dir, data));
    tools.push_back(rsync_tool(dir, data));
    tools.push_back(restic_tool(dir, data));
    tools.push_back(borg_tool(dir, data));
    std::vector<Results> results(tools.size());
    const fs::path empty = dir / "restored";
    std::mt19937_64 random(7);

    for (int round = 0; round <= rounds; ++round) {
        const bool counted = round > 0;  // round 0 warms the cache
        const std::vector<std::size_t> turn = order(tools.size(), round);
        for (const auto& tool : tools) {
            tool->start_over();
        }
        for (const Step step : {first, repeat}) {
            if (step == repeat) {
                change_two_percent(data, random);
            }
            for (const std::size_t i : turn) {
                BackupTool& tool = *tools[i];
                tool.backed_up(timed(step, tool.back_up(), results[i], counted, true));
            }
        }
        for (std::size_t i = 0; i < tools.size(); ++i) {
            if (counted) {
                results[i].values[disk].push_back(
                    static_cast<double>(disk_usage(tools[i]->store())));
                if (!tools[i]->cache().empty()) {
                    results[i].cache_bytes = disk_usage(tools[i]->cache());
                }
            }
        }
        for (const std::size_t i : turn) {
            BackupTool& tool = *tools[i];
            fs::remove_all(empty);
            fs::create_directories(empty);
            timed(restore, tool.restore(empty), results[i], counted, true);
            const auto [files, bytes] = tally(tool.restored(empty));
            if (files != shape.files || bytes != shape.bytes) {
                throw std::runtime_error(tool.name() + " restored " + std::to_string(files) +
                                         " files, " + std::to_string(bytes) + " bytes");
            }
            fs::remove_all(empty);
        }
        if (counted) {
            std::printf("round %d:", round);
            for (std::size_t i = 0; i < tools.size(); ++i) {
                std::printf(" %s %.3f / %.3f / %.3f s;", tools[i]->name().c_str(),
                            results[i].values[first].back(), results[i].values[repeat].back(),
                            results[i].values[restore].back());
            }
            std::printf("\n");
        }
    }

    // The lists: the same backups of an unchanged profile, made one after another.
    std::printf("Making %d backups with each tool ...\n", options.backups);
    for (auto& tool : tools) {
        tool->start_over();
        for (int b = 0; b < options.backups; ++b) {
            check_stop();
            const Command command = tool->back_up();
            tool->backed_up(execute(command.arguments, command.folder, true).output);
        }
    }
    const bool cold = can_drop_caches();
    for (int round = 0; round <= rounds; ++round) {
        const bool counted = round > 0;
        const std::vector<std::size_t> turn = order(tools.size(), round);
        for (const std::size_t i : turn) {
            BackupTool& tool = *tools[i];
            const Command plain = tool.list();
            execute(plain.arguments, plain.folder);  // warm: read once just before
            timed(list, plain, results[i], counted, false);
            if (const auto json = tool.list_json()) {
                execute(json->arguments, json->folder);
                timed(list_json, *json, results[i], counted, false);
            }
        }
        for (const std::size_t i : turn) {
            if (!cold) {
                break;
            }
            BackupTool& tool = *tools[i];
            drop_caches();
            timed(list_cold, tool.list(), results[i], counted, false);
            if (const auto json = tool.list_json()) {
                drop_caches();
                timed(list_json_cold, *json, results[i], counted, false);
            }
        }
    }

    std::printf("\n%zu files, %.1f MB; medians of %d rounds, every command followed by `sync`\n",
                shape.files, static_cast<double>(shape.bytes) / (1024.0 * 1024.0), rounds);
    std::printf("| measure |");
    for (const auto& tool : tools) {
        std::printf(" %s%s |", tool->name().c_str(), tool == tools[0] ? "" : " (ours/theirs)");
    }
    std::printf(" fastest peer (disk: smallest) |\n|---|---|---|---|---|---|\n");
    print_row("first backup, flushed", first, tools, results, false);
    print_row("repeat backup, 2 % changed, flushed", repeat, tools, results, false);
    print_row("restore of the newest, flushed, until the command returns", restore, tools, results,
              false);
    print_row("the same, until it says it is done", restore_said, tools, results, false);
    print_row("disk used by the two backups", disk, tools, results, true);
    const std::string listed = std::to_string(options.backups) + " backups";
    print_row(("list of " + listed + ", warm").c_str(), list, tools, results, false);
    print_row(("list as JSON of " + listed + ", warm").c_str(), list_json, tools, results, false);
    if (cold) {
        print_row(("list of " + listed + ", cold").c_str(), list_cold, tools, results, false);
        print_row(("list as JSON of " + listed + ", cold").c_str(), list_json_cold, tools, results,
                  false);
    } else {
        std::printf("(cold lists: only as root, which may drop the page cache)\n");
    }

    std::printf("\n| peak memory (largest of the rounds) |");
    for (const auto& tool : tools) {
        std::printf(" %s |", tool->name().c_str());
    }
    std::printf("\n|---|---|---|---|---|\n");
    const std::pair<const char*, Step> memory_rows[] = {{"first backup", first},
                                                        {"repeat backup", repeat},
                                                        {"restore", restore},
                                                        {"list, warm", list},
                                                        {"list as JSON, warm", list_json}};
    for (const auto& [what, step] : memory_rows) {
        std::printf("| %s |", what);
        for (const auto& result : results) {
            if (result.values[step].empty()) {
                std::printf(" — |");
            } else {
                std::printf(" %.1f MB |", static_cast<double>(result.peak_kb[step]) / 1024.0);
            }
        }
        std::printf("\n");
    }
    std::string caches;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        if (!tools[i]->cache().empty()) {
            caches += (caches.empty() ? "" : ", ") + tools[i]->name() + "'s cache " +
                      megabytes_text(static_cast<double>(results[i].cache_bytes));
        }
    }
    std::printf("\nKept beside the stores, not in the disk used above: %s.\n", caches.c_str());
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each round as it ends, also into a file
    std::signal(SIGINT, on_stop);
    std::signal(SIGTERM, on_stop);
    try {
        return bench(read_options(argc, argv));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "peer_bench: %s\n", error.what());
        return 1;
    }
}
