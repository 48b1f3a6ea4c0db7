#include <system_error>

#include "core/browser_programs.h"
#include "core/shell.h"
#include "platform/open_folder.h"
#include "platform/process.h"

namespace larkspan {

namespace fs = std::filesystem;

SystemBrowser::SystemBrowser(FoundBrowser found)
    : found_(std::move(found)), identity_(identity_of(found_, this_system_rules)) {}

void SystemBrowser::end() {
    ended_ = platform::end_browser(identity_);
}

bool SystemBrowser::running() {
    return platform::browser_running(identity_);
}

void SystemBrowser::reopen() {
    if (!ended_) {
        return;
    }
    try {
        const auto launches = reopen_launches(*ended_, found_, this_system_rules,
                                              platform::environment_path, [](const fs::path& file) {
                                                  std::error_code error;
                                                  return fs::is_regular_file(file, error);
                                              });
        for (const platform::Launch& launch : launches) {
            try {
                platform::start_detached(launch);
            } catch (const std::system_error&) {
                // The user starts it by hand then, as before the program started it.
            }
        }
    } catch (...) {
        // Reopening never fails from the caller's point of view.
    }
    ended_.reset();
}

std::unique_ptr<Browser> SystemShell::browser(const FoundBrowser& found) {
    return std::make_unique<SystemBrowser>(found);
}

void SystemShell::open_folder(const std::filesystem::path& folder) {
    platform::open_folder(folder);
}

}  // namespace larkspan
