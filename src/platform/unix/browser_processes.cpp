#include "platform/browser_processes.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// There is no taskkill here: this stand-in does its job for the processes named
// "chrome" that belong to this user, found through /proc.
namespace larkspan::platform {

namespace {

constexpr const char* browser_process_name = "chrome";

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

std::string read_first_line(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// True for a process that has exited but not yet been reaped: it holds no files.
bool has_exited(const std::string& proc_dir) {
    const std::string stat = read_first_line(proc_dir + "/stat");
    const auto name_end = stat.rfind(')');
    if (name_end == std::string::npos || name_end + 2 >= stat.size()) {
        return true;  // gone while we looked
    }
    const char state = stat[name_end + 2];
    return state == 'Z' || state == 'X';
}

// The ids of the processes of this user (real user id) whose name (/proc/PID/comm, the
// first 15 bytes of the program's file name) is `name`, leaving out those that have
// exited but are not yet reaped: they hold no files. Empty when /proc cannot be read.
std::vector<pid_t> user_processes_named(const std::string& name) {
    std::vector<pid_t> found;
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
        const std::string proc_dir = std::string("/proc/") + entry->d_name;
        struct stat owner {};
        if (stat(proc_dir.c_str(), &owner) != 0 || owner.st_uid != user) {
            continue;
        }
        if (read_first_line(proc_dir + "/comm") != name || has_exited(proc_dir)) {
            continue;
        }
        found.push_back(static_cast<pid_t>(pid));
    }
    return found;
}

std::vector<pid_t> running_browser_processes() {
    return user_processes_named(browser_process_name);
}

}  // namespace

void kill_chrome() noexcept {
    try {
        for (const pid_t pid : running_browser_processes()) {
            kill(pid, SIGKILL);
        }
        const auto deadline = std::chrono::steady_clock::now() + browser_exit_wait_limit;
        while (!running_browser_processes().empty() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } catch (...) {
        // Ending the browser never fails from the caller's point of view.
    }
}

bool browser_running() noexcept {
    try {
        return !running_browser_processes().empty();
    } catch (...) {
        return false;  // only memory can run out here; /proc unread means none found
    }
}

}  // namespace larkspan::platform
