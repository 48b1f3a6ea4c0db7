#include "platform/user_processes_linux.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace larkspan::platform {

namespace {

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

}  // namespace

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

}  // namespace larkspan::platform
