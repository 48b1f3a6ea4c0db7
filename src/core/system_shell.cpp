#include "core/shell.h"
#include "platform/browser_processes.h"
#include "platform/open_folder.h"

namespace larkspan {

void SystemBrowser::end() {
    platform::kill_chrome();
}

bool SystemBrowser::running() {
    return platform::browser_running();
}

void SystemShell::end() {
    SystemBrowser().end();
}

bool SystemShell::running() {
    return SystemBrowser().running();
}

void SystemShell::open_folder(const std::filesystem::path& folder) {
    platform::open_folder(folder);
}

}  // namespace larkspan
