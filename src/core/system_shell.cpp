#include "core/shell.h"
#include "platform/browser_processes.h"
#include "platform/open_folder.h"

namespace larkspan {

void SystemShell::end_browser() {
    platform::kill_chrome();
}

void SystemShell::open_folder(const std::filesystem::path& folder) {
    platform::open_folder(folder);
}

}  // namespace larkspan
