#include "core/prune.h"

#include "store/backup/work_folders.h"
#include "store/fault/stopped.h"
#include "store/fs/disk_space.h"
#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;

PrunePlan plan_prune(store::FileSystem& fs, const fs::path& backup_root, std::string_view word,
                     const fs::path& data_folder, const KeepRules& rules,
                     const fs::path& just_made) {
    PrunePlan plan;
    plan.backups = store::list_backups(fs, backup_root, word, data_folder);
    std::vector<PolicyBackup> seen;
    for (const auto& backup : plan.backups) {
        PolicyBackup& policy = seen.emplace_back();
        policy.name = store::utf8(backup.name);
        if (backup.carries_manifest()) {
            // The days of the moment where they can be told, else those its name says.
            const auto local = store::local_time_of(*backup.made_at);
            policy.made = PolicyBackup::Made{*backup.made_at, local ? local->local : *backup.stamp};
            policy.in_use = (!just_made.empty() && backup.name == just_made.filename()) ||
                            store::being_read(fs, backup.path);
        } else if (backup.made_by_program()) {
            const bool unreadable = backup.manifest.kind == store::ManifestState::Kind::damaged &&
                                    backup.manifest.problem == store::ManifestProblem::unreadable;
            policy.stays_for =
                unreadable ? KeepReason::unreadable_manifest : KeepReason::no_manifest;
        }
    }
    plan.decisions = decide_keeps(seen, rules);
    return plan;
}

}  // namespace larkspan
