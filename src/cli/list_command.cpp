#include "cli/command_support.h"
#include "cli/json.h"
#include "store/backup/backup_totals.h"
#include "store/text/path_text.h"

namespace larkspan::cli {

int list_command(const Invocation& invocation, CommandContext& context,
                 const BackupService& service) {
    try {
        const auto backups = service.list();
        // Asks after every file's other names where nothing kept tells: the one figure a
        // manifest cannot give.
        const std::vector<std::uintmax_t> unique =
            invocation.json ? service.unique_bytes(backups) : std::vector<std::uintmax_t>();
        std::string output = invocation.json ? "[" : "";
        for (std::size_t i = 0; i < backups.size(); ++i) {
            const store::Backup& backup = backups[i];
            const store::BackupTotals totals =
                service.totals(backup.path).value_or(store::BackupTotals{});
            if (totals.manifest.kind == store::ManifestState::Kind::damaged) {
                context.console.err(text::untrusted_manifest_note(backup.name, totals.manifest) +
                                    "\n");
            }
            if (!invocation.json) {
                output += store::list_entry(backup.name, totals.bytes) +
                          (totals.left_out > 0 ? text::caches_left_out_note : "") + "\n";
                continue;
            }
            const auto made_at = backup.made_at ? json::local_time(*backup.made_at) : std::nullopt;
            const bool verified = totals.manifest.kind == store::ManifestState::Kind::whole;
            output += std::string(i == 0 ? "\n" : ",\n") +
                      "  {\"name\": " + json::string(store::utf8(backup.name)) +
                      ", \"path\": " + json::string(store::utf8(backup.path)) +
                      ", \"size_bytes\": " + std::to_string(totals.bytes) +
                      ", \"unique_bytes\": " + std::to_string(unique[i]) +
                      ", \"files\": " + std::to_string(totals.files) +
                      ", \"made_at\": " + (made_at ? json::string(*made_at) : "null") +
                      ", \"verified\": " + (verified ? "true" : "false") +
                      ", \"caches_left_out\": " + (totals.left_out > 0 ? "true" : "false") + "}";
        }
        if (invocation.json) {
            output += backups.empty() ? "]\n" : "\n]\n";
        }
        context.console.out(output);
        return exit_code::done;
    } catch (...) {
        context.console.err(std::string(text::cannot_read_root) + " " +
                            text::describe_current_failure(context.places.browser) + "\n");
        return exit_code_of_failure(context);
    }
}

}  // namespace larkspan::cli
