#include <signal.h>
#include <sys/types.h>

#include <thread>
#include <vector>

#include "platform/end_browser.h"
#include "platform/user_processes_linux.h"

// There is no taskkill here: this stand-in does its job for the processes named
// "chrome" that belong to this user, found through /proc.
namespace larkspan::platform {

namespace {

constexpr const char* browser_process_name = "chrome";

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
