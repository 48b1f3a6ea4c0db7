#include "platform/browser_processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/unix/file_descriptor.h"

// Through /proc: the processes of this user (by their real user id) whose name is one of
// the browser's programs and that the browser owns.
namespace larkspan::platform {

namespace fs = std::filesystem;

namespace {

// What the system shows of a program's name in /proc/PID/comm.
constexpr std::size_t process_name_length = 15;
constexpr std::chrono::milliseconds poll_interval{20};

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The whole of a small file of /proc (they tell no size); nothing when it cannot be read.
std::optional<std::string> read_proc_file(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        return std::nullopt;
    }
    std::string text;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer.data(), buffer.size());
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            return text;
        }
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
}

std::optional<std::string> read_link(const std::string& path) {
    std::array<char, 4096> buffer{};
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) == buffer.size()) {
        return std::nullopt;
    }
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

// The parts of a text of zero-separated strings (/proc/PID/cmdline, environ).
std::vector<std::string> zero_separated(std::string_view text) {
    std::vector<std::string> parts;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\0'), text.size());
        parts.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return parts;
}

// The value of `key` in the section `section` of an INI text.
std::string ini_value(std::string_view text, std::string_view section, std::string_view key) {
    bool in_section = false;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.starts_with('[')) {
            in_section = line == "[" + std::string(section) + "]";
        } else if (in_section && line.starts_with(key) && line.size() > key.size() &&
                   line[key.size()] == '=') {
            return std::string(line.substr(key.size() + 1));
        }
    }
    return {};
}

// The real user id of the process at `proc` ("/proc/PID"), from its status, which the
// system shows for every process, also one that dropped its right to be inspected.
std::optional<uid_t> real_user(const std::string& proc) {
    const auto status = read_proc_file(proc + "/status");
    if (!status) {
        return std::nullopt;
    }
    const auto at = status->find("\nUid:");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long id = std::strtoul(status->c_str() + at + 5, &end, 10);
    if (end == status->c_str() + at + 5) {
        return std::nullopt;
    }
    return static_cast<uid_t>(id);
}

// True for a process that has exited but not yet been reaped: it holds no files.
bool has_exited(const std::string& proc) {
    const auto stat = read_proc_file(proc + "/stat");
    if (!stat) {
        return true;  // gone while we looked
    }
    const auto name_end = stat->rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= stat->size()) {
        return true;
    }
    const char state = (*stat)[name_end + 2];
    return state == 'Z' || state == 'X';
}

struct Found {
    pid_t pid = 0;
    std::string proc;  // "/proc/PID"
    ProcessImage image;
};

bool named_as(const std::string& comm, const BrowserIdentity& browser) {
    return std::any_of(browser.program_names.begin(), browser.program_names.end(),
                       [&comm](const std::string& name) {
                           return comm == std::string_view(name).substr(0, process_name_length);
                       });
}

// The browser's processes of this user now; empty when /proc cannot be read.
std::vector<Found> browser_processes(const BrowserIdentity& browser) {
    std::vector<Found> found;
    const std::unique_ptr<DIR, DirCloser> proc(opendir("/proc"));
    if (!proc) {
        return found;
    }
    const uid_t user = getuid();
    while (const dirent* entry = readdir(proc.get())) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') {
            continue;
        }
        const std::string dir = std::string("/proc/") + entry->d_name;
        auto comm = read_proc_file(dir + "/comm");
        if (!comm) {
            continue;
        }
        if (!comm->empty() && comm->back() == '\n') {
            comm->pop_back();
        }
        if (!named_as(*comm, browser) || real_user(dir) != user || has_exited(dir)) {
            continue;
        }
        const auto exe = read_link(dir + "/exe");
        if (!exe) {
            continue;  // one that hides its program cannot be told apart
        }
        Found process{static_cast<pid_t>(pid), dir, {fs::path(*exe), {}}};
        if (const auto info = read_proc_file(dir + "/root/.flatpak-info")) {
            process.image.flatpak_app = ini_value(*info, "Application", "name");
        }
        if (browser.owns && browser.owns(process.image)) {
            found.push_back(std::move(process));
        }
    }
    return found;
}

// Whether the process runs as a browser's main process: its arguments name no child type.
bool is_main(const std::vector<std::string>& arguments) {
    return std::none_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
        return argument.starts_with("--type=");
    });
}

// What runs the process at `proc` again, as far as it can be read.
Launch launch_of(const Found& process, const std::vector<std::string>& arguments) {
    Launch launch;
    std::string program = process.image.image.string();
    constexpr std::string_view replaced = " (deleted)";
    if (std::string_view(program).ends_with(replaced)) {
        program.resize(program.size() - replaced.size());  // an update put a new one there
    }
    launch.program = program;
    if (!arguments.empty()) {
        launch.name = arguments.front();
        launch.arguments.assign(arguments.begin() + 1, arguments.end());
    }
    if (const auto cwd = read_link(process.proc + "/cwd")) {
        launch.working_folder = *cwd;
    }
    if (const auto environ = read_proc_file(process.proc + "/environ")) {
        launch.environment = zero_separated(*environ);
    }
    return launch;
}

// Waits until none of the browser's processes is left, at most `limit`; whether none is.
bool wait_until_gone(const BrowserIdentity& browser, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (browser_processes(browser).empty()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(poll_interval);
    }
}

}  // namespace

bool browser_running(const BrowserIdentity& browser) noexcept {
    try {
        return !browser_processes(browser).empty();
    } catch (...) {
        return false;  // only memory can run out here; /proc unread means none found
    }
}

BrowserEnd end_browser(const BrowserIdentity& browser, std::chrono::milliseconds close_wait,
                       std::chrono::milliseconds exit_wait) noexcept {
    BrowserEnd end;
    try {
        const std::vector<Found> running = browser_processes(browser);
        if (running.empty()) {
            return end;
        }
        end.ran = true;
        std::vector<pid_t> asked;
        for (const Found& process : running) {
            const auto command_line = read_proc_file(process.proc + "/cmdline");
            const std::vector<std::string> arguments =
                command_line ? zero_separated(*command_line) : std::vector<std::string>{};
            if (command_line && is_main(arguments)) {
                end.main_processes.push_back({process.image, launch_of(process, arguments)});
                asked.push_back(process.pid);
            }
        }
        if (asked.empty()) {
            for (const Found& process : running) {
                asked.push_back(process.pid);
            }
        }
        // As the system asks a program to end at shutdown: the browser saves its session
        // and closes its windows, and its other processes follow it.
        for (const pid_t pid : asked) {
            ::kill(pid, SIGTERM);
        }
        if (wait_until_gone(browser, close_wait)) {
            return end;
        }
        end.forced = true;
        for (const Found& process : browser_processes(browser)) {
            ::kill(process.pid, SIGKILL);
        }
        wait_until_gone(browser, exit_wait);
    } catch (...) {
        // Ending the browser never fails from the caller's point of view.
    }
    return end;
}

}  // namespace larkspan::platform
