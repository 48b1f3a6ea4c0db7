#include <nlohmann/json.hpp>

#include "cli/command_support.h"
#include "core/browser_files/browser_json.h"

namespace larkspan::cli {

int browsers_command(const Invocation& invocation, MachineContext& context) {
    nlohmann::json list = nlohmann::json::array();
    std::string text;
    for (const FoundBrowser& found : context.machine.browsers) {
        const BackupService service(context.machine.places(*found.browser, found.data_folder),
                                    context.fs);
        const bool running = context.browser(found)->running();
        list.push_back({{"id", found.browser->id},
                        {"name", found.browser->name},
                        {"data_folder", text::utf8(found.data_folder)},
                        {"backup_folder", text::utf8(service.backup_root())},
                        {"running", running}});
        text += std::string(found.browser->id) + "  " + std::string(found.browser->name) +
                (running ? " (running)" : "") +
                "\n  data folder: " + text::utf8(found.data_folder) +
                "\n  backups:     " + text::utf8(service.backup_root()) + "\n";
    }
    if (invocation.json) {
        context.console.out(browser_files::json_text(list, 2) + "\n");
        return exit_code::done;
    }
    if (context.machine.browsers.empty() && !invocation.quiet) {
        context.console.err(std::string(no_browsers_found) + "\n");
    }
    context.console.out(text);
    return exit_code::done;
}

}  // namespace larkspan::cli
