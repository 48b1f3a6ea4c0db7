#include "cli/command_support.h"
#include "cli/json.h"
#include "store/folder_size.h"
#include "store/path_text.h"

namespace larkspan::cli {

int list_command(const Invocation& invocation, CommandContext& context) {
    try {
        const std::filesystem::path root = backup_root_of(invocation, context);
        check_backup_root(root, context.places.chrome_dir);
        const auto backups = store::list_backups(context.fs, root);
        std::string output = invocation.json ? "[" : "";
        for (std::size_t i = 0; i < backups.size(); ++i) {
            const store::Backup& backup = backups[i];
            const store::TreeTotals totals =
                store::tree_totals(context.fs, backup.path).value_or(store::TreeTotals{});
            if (!invocation.json) {
                output += store::list_entry(backup.name, totals.bytes) + "\n";
                continue;
            }
            const auto made_at = backup.made_at ? json::local_time(*backup.made_at) : std::nullopt;
            output += std::string(i == 0 ? "\n" : ",\n") +
                      "  {\"name\": " + json::string(store::utf8(backup.name)) +
                      ", \"path\": " + json::string(store::utf8(backup.path)) +
                      ", \"size_bytes\": " + std::to_string(totals.bytes) +
                      ", \"files\": " + std::to_string(totals.files) +
                      ", \"made_at\": " + (made_at ? json::string(*made_at) : "null") + "}";
        }
        if (invocation.json) {
            output += backups.empty() ? "]\n" : "\n]\n";
        }
        context.console.out(output);
        return exit_code::done;
    } catch (...) {
        context.console.err(std::string(text::cannot_read_root) + " " +
                            text::describe_current_failure() + "\n");
        return exit_code::failed;
    }
}

}  // namespace larkspan::cli
