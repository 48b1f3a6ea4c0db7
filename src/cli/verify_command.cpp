#include <optional>

#include "cli/command_support.h"
#include "store/text/number_text.h"
#include "store/text/path_text.h"

namespace larkspan::cli {

namespace fs = std::filesystem;

namespace {

// The backups `verify` reads: the one named, every one (--all), or the newest.
std::vector<store::Backup> chosen_backups(CommandContext& context, const Invocation& invocation,
                                          const fs::path& root) {
    if (invocation.name) {
        return {chosen_backup(context, invocation, root)};
    }
    auto backups = store::list_backups(context.fs, root);
    if (backups.empty()) {
        throw store::Error(store::Fault::no_backups, root);
    }
    if (!invocation.all) {
        backups.resize(1);
    }
    return backups;
}

}  // namespace

int verify_command(const Invocation& invocation, CommandContext& context) {
    // Out here, so that a stop or a failure clears its line before it is said.
    std::optional<ProgressDisplay> display;
    try {
        const fs::path root = backup_root_of(invocation, context);
        check_backup_root(root, context.places.chrome_dir);
        bool all_match = true;
        bool any_damaged = false;
        for (const store::Backup& backup : chosen_backups(context, invocation, root)) {
            display.emplace(context.console, invocation.quiet);
            if (!invocation.quiet) {
                context.console.err(text::checking(backup.name) + "\n");
            }
            const VerifyResult result =
                verify_backup(context.fs, backup.path, *display, context.stop.token());
            display->clear();
            context.console.out(text::verify_report(backup.name, result));
            all_match = all_match && result.matches();
            any_damaged = any_damaged || !result.problems.empty() ||
                          result.manifest.kind == store::ManifestState::Kind::damaged;
        }
        if (any_damaged && !invocation.quiet) {
            context.console.err(std::string(text::damaged_backup_advice) + "\n");
        }
        return all_match ? exit_code::done : exit_code::failed;
    } catch (...) {
        return report_failure(context, text::verify_job, invocation.quiet,
                              display ? &*display : nullptr);
    }
}

}  // namespace larkspan::cli
