#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/keep_policy.h"
#include "store/backup/catalogue.h"

// Which backups a prune removes, by a keep policy: the plan of the backup service's prune
// (core/backup_service.h), the same for `larkspan prune` and a backup that prunes after
// itself.
namespace larkspan {

struct PrunePlan {
    std::vector<store::Backup> backups;   // newest first
    std::vector<KeepDecision> decisions;  // one per backup
    // The space rule's bytes to keep free, and the disk's free space when the plan was
    // made; 0 and 0 without the rule.
    std::uintmax_t keep_free = 0;
    std::uintmax_t free_then = 0;
};

// What `rules` keep of the backups of `word` under `backup_root` (as store::list_backups
// lists them beside `data_folder`), by when each was made and the local
// days of those moments. One a restore reads from now is kept; so is every one the program
// did not make (any that does not carry its manifest, also one named like its backups or
// made before manifests), the newest it made, and `just_made` (where given): the backup the
// caller has just made, whatever the others say, since one made by an earlier version
// records no moment and its name may lie in the future.
// With the space rule, where the disk of the root has less than rules.free free once the
// others' removals are done, the oldest made backups (space_candidates) are taken too,
// one by one, until what removing them frees (store::freed_in_turn) makes up the rest, or
// none is left to take.
// Throws std::filesystem::filesystem_error when the root cannot be listed or its free space
// cannot be told.
PrunePlan plan_prune(store::FileSystem& fs, const std::filesystem::path& backup_root,
                     std::string_view word, const std::filesystem::path& data_folder,
                     const KeepRules& rules, const std::filesystem::path& just_made = {});

struct PruneResult {
    std::vector<store::Backup> removed;
    std::uintmax_t free_before = 0;  // the disk's free space, before and after: backups
    std::uintmax_t free_after = 0;   // share files, so this says what was really freed
};

}  // namespace larkspan
