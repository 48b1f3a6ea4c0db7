#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <vector>

#include "core/keep_policy.h"
#include "store/backup/catalogue.h"

// Thinning out old backups by a keep policy, the same for `larkspan prune` and a backup
// that prunes after itself.
namespace larkspan {

struct PrunePlan {
    std::vector<store::Backup> backups;   // newest first
    std::vector<KeepDecision> decisions;  // one per backup
};

// What `rules` keep of the backups under `backup_root`, by when each was made and the local
// days of those moments. One a restore reads from now is kept; so is every one the program
// did not make (any that does not carry its manifest, also one named like its backups or
// made before manifests), the newest it made, and `just_made` (where given): the backup the
// caller has just made, whatever the others say, since one made by an earlier version
// records no moment and its name may lie in the future.
// Throws std::filesystem::filesystem_error when the root cannot be listed.
PrunePlan plan_prune(store::FileSystem& fs, const std::filesystem::path& backup_root,
                     const KeepRules& rules, const std::filesystem::path& just_made = {});

struct PruneResult {
    std::vector<store::Backup> removed;
    std::uintmax_t free_before = 0;  // the disk's free space, before and after: backups
    std::uintmax_t free_after = 0;   // share files, so this says what was really freed
};

// Removes the backups `plan` does not keep, each as Delete removes one (out of the list
// first, then removed), so a prune cut off half way leaves whole backups only;
// `removed_one` hears of each once it is gone. A backup that cannot be removed stops the
// prune with its error (std::filesystem::filesystem_error or store::Error); a stop asked
// for on `stop` stops it between two backups with store::Stopped.
PruneResult prune(store::FileSystem& fs, const PrunePlan& plan,
                  const std::filesystem::path& backup_root,
                  const std::filesystem::path& data_folder, std::stop_token stop = {},
                  const std::function<void(const store::Backup&)>& removed_one = {});

}  // namespace larkspan
