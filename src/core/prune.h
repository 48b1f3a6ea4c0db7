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
};

// What `rules` keep of the backups of `word` under `backup_root` (as store::list_backups
// lists them beside `data_folder`), by when each was made and the local
// days of those moments. One a restore reads from now is kept; so is every one the program
// did not make (any that does not carry its manifest, also one named like its backups or
// made before manifests), the newest it made, and `just_made` (where given): the backup the
// caller has just made, whatever the others say, since one made by an earlier version
// records no moment and its name may lie in the future.
// Throws std::filesystem::filesystem_error when the root cannot be listed.
PrunePlan plan_prune(store::FileSystem& fs, const std::filesystem::path& backup_root,
                     std::string_view word, const std::filesystem::path& data_folder,
                     const KeepRules& rules, const std::filesystem::path& just_made = {});

struct PruneResult {
    std::vector<store::Backup> removed;
    std::uintmax_t free_before = 0;  // the disk's free space, before and after: backups
    std::uintmax_t free_after = 0;   // share files, so this says what was really freed
};

}  // namespace larkspan
