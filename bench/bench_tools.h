#pragma once
// What the benchmarks share: running a standard tool, timing, medians.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace larkspan::bench {

using Clock = std::chrono::steady_clock;

// What a finished command wrote to its output (when kept), when the first line of it came,
// and its peak resident memory.
struct Finished {
    std::string output;
    std::optional<std::chrono::steady_clock::time_point> first_line;
    long peak_kb = 0;
};

// Runs a command from an argument list (no shell) in `folder` (empty: this one), keeping
// its output or sending it to /dev/null; its errors go to ours. Throws when it fails.
inline Finished execute(const std::vector<std::string>& arguments,
                        const std::filesystem::path& folder = {}, bool keep_output = false) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    int fds[2] = {-1, -1};
    if (keep_output && pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (keep_output) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    Finished finished;
    if (keep_output) {
        close(fds[1]);
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
            finished.output.append(buffer, static_cast<std::size_t>(n));
            if (!finished.first_line && finished.output.find('\n') != std::string::npos) {
                finished.first_line = std::chrono::steady_clock::now();
            }
        }
        close(fds[0]);
    }
    if (started != 0) {
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(arguments[0] + " failed");
    }
    finished.peak_kb = usage.ru_maxrss;
    return finished;
}

// Runs a command from an argument list (no shell); its output goes to /dev/null.
inline void run(const std::vector<std::string>& arguments) {
    execute(arguments);
}

// Runs a command from an argument list and returns what it writes to its output.
inline std::string output_of(const std::vector<std::string>& arguments) {
    return execute(arguments, {}, true).output;
}

inline double seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What the benchmarks over a synthetic profile all take: --rounds N, --dir FOLDER,
// --scale F.
struct TreeOptions {
    int rounds;
    std::filesystem::path dir;
    double scale = 1.0;

    // Takes `flag` with its `value` where it is one of these; whether it was.
    bool read(const std::string& flag, const char* value) {
        if (flag == "--rounds") {
            rounds = std::max(1, std::atoi(value));
        } else if (flag == "--dir") {
            dir = value;
        } else if (flag == "--scale") {
            scale = std::atof(value);
        } else {
            return false;
        }
        return true;
    }
};

}  // namespace larkspan::bench
