#include "core/prune.h"

#include "store/backup/backup_totals.h"
#include "store/backup/work_folders.h"
#include "store/fault/stopped.h"
#include "store/fs/disk_space.h"
#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// Marks, oldest first, the backups the space rule takes in `plan`.
void take_for_space(store::FileSystem& fs, const fs::path& backup_root,
                    const std::vector<PolicyBackup>& seen, std::uintmax_t keep_free,
                    PrunePlan& plan) {
    plan.keep_free = keep_free;
    plan.free_then = store::free_space(fs, backup_root);
    if (plan.free_then >= keep_free) {
        return;
    }
    // What the other rules remove goes first: it frees what it frees anyway.
    std::vector<fs::path> order;
    for (std::size_t i = 0; i < plan.backups.size(); ++i) {
        if (!plan.decisions[i].keep()) {
            order.push_back(plan.backups[i].path);
        }
    }
    const std::size_t removed_anyway = order.size();
    std::vector<std::size_t> taken;
    for (const std::size_t i : space_candidates(seen)) {
        if (plan.decisions[i].keep()) {
            taken.push_back(i);
            order.push_back(plan.backups[i].path);
        }
    }
    const auto freed = store::freed_in_turn(fs, order);
    if (!freed) {
        return;
    }
    const auto free_after = [&](std::size_t count) {
        return plan.free_then + (count == 0 ? 0 : (*freed)[count - 1]);
    };
    for (std::size_t n = 0; n < taken.size(); ++n) {
        if (free_after(removed_anyway + n) >= keep_free) {
            break;
        }
        plan.decisions[taken[n]].for_space = true;
    }
}

}  // namespace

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
    if (rules.free > 0) {
        take_for_space(fs, backup_root, seen, rules.free, plan);
    }
    return plan;
}

}  // namespace larkspan
