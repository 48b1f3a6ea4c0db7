#include "cli/command_support.h"
#include "cli/json.h"
#include "store/backup/backup_totals.h"

namespace larkspan::cli {

int list_command(const Invocation& invocation, CommandContext& context,
                 const BackupService& service) {
    try {
        const auto backups = service.list();
        // Asks after every file's other names where nothing kept tells: the one figure a
        // manifest cannot give.
        const std::vector<std::uintmax_t> unique =
            invocation.json ? service.unique_bytes(backups) : std::vector<std::uintmax_t>();
        std::string output;
        nlohmann::ordered_json listed = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < backups.size(); ++i) {
            const store::Backup& backup = backups[i];
            const store::BackupTotals totals =
                service.totals(backup.path).value_or(store::BackupTotals{});
            if (totals.manifest.kind == store::ManifestState::Kind::damaged) {
                context.console.err(text::untrusted_manifest_note(backup.name, totals.manifest) +
                                    "\n");
            }
            if (!invocation.json) {
                output += text::list_entry(backup.name, totals.bytes) +
                          (totals.left_out > 0 ? text::caches_left_out_note : "") + "\n";
                continue;
            }
            const auto made_at = backup.made_at ? json::local_time(*backup.made_at) : std::nullopt;
            listed.push_back({
                {"name", text::utf8(backup.name)},
                {"path", text::utf8(backup.path)},
                {"size_bytes", totals.bytes},
                {"unique_bytes", unique[i]},
                {"files", totals.files},
                {"made_at",
                 made_at ? nlohmann::ordered_json(*made_at) : nlohmann::ordered_json(nullptr)},
                {"verified", totals.manifest.kind == store::ManifestState::Kind::whole},
                {"caches_left_out", totals.left_out > 0},
            });
        }
        context.console.out(invocation.json ? json::text(listed) : output);
        return exit_code::done;
    } catch (...) {
        context.console.err(std::string(text::cannot_read_root) + " " +
                            text::describe_current_failure(context.places.browser) + "\n");
        return exit_code_of_failure(context);
    }
}

}  // namespace larkspan::cli
