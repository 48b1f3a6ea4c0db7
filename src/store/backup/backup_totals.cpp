/*
 * Works out how much a backup holds and how much disk space deleting backups gives back. The first
 * comes from the manifest's header when that is whole, otherwise from a walk of the tree. The
 * second rests on hard link counts: unique_bytes takes files with a single name, while
 * freed_in_turn leads one FreedCounter through the backups in removal order and reads its running
 * total after each. A stop request during a walk gives an empty result, not a partial figure.
 */
#include "store/backup/backup_totals.h"

#include <algorithm>
#include <map>

#include "store/backup/summary_file.h"
#include "store/tree/folder_size.h"
#include "store/tree/tree_sum.h"

namespace larkspan::store {

namespace fs = std::filesystem;

std::optional<BackupTotals> backup_totals(FileSystem& fs, const fs::path& backup,
                                          std::stop_token stop) {
    const HeadRead read = read_manifest_head(fs, backup);
    if (read.state.kind == ManifestState::Kind::whole) {
        return BackupTotals{read.totals.files, read.totals.bytes, read.state, read.left_out};
    }
    const auto walked = tree_totals(fs, backup, std::move(stop));
    if (!walked) {
        return std::nullopt;
    }
    BackupTotals totals{walked->files, walked->bytes, read.state};
    // A manifest that cannot be trusted, and the summary beside it, are still no files of
    // the backup.
    if (read.state.kind == ManifestState::Kind::damaged) {
        for (const fs::path& own : own_backup_files()) {
            const auto info = fs.status(backup / own, false);
            // Both totals are unsigned, so the count must be above 0 before it is lowered, or it
            // would wrap to a huge number.
            if (info && info->regular && totals.files > 0) {
                totals.files -= 1;
                // The size is asked after the walk and may differ from what was summed: with 50
                // bytes counted and 80 reported, 50 are taken off and the total ends at 0.
                totals.bytes -= std::min<std::uintmax_t>(totals.bytes, info->size);
            }
        }
    }
    return totals;
}

std::optional<std::uintmax_t> unique_bytes(FileSystem& fs, const fs::path& backup,
                                           std::stop_token stop) {
    return sum_tree(
        fs, backup,
        [](FileSystem& fs, const ListedFolder& listed, std::size_t first, std::size_t last) {
            std::uintmax_t total = 0;
            for (std::size_t i = first; i < last; ++i) {
                const Entry& entry = listed.entries[i];
                if (!entry.is_file()) {
                    continue;
                }
                // Followed, so that every system counts the names of the file itself.
                const auto info = fs.status(*listed.folder, entry.name, true);
                // A file with two names counts nothing here, even when both lie inside this
                // backup.
                if (info && info->regular && info->links == 1) {
                    total += info->size;
                }
            }
            return total;
        },
        std::move(stop));
}

namespace {

// Counts, backup by backup, the names of each shared file seen so far: a file is freed
// once all its names are.
class FreedCounter final : public TreeVisitor {
  public:
    FreedCounter(FileSystem& fs, std::stop_token stop) : fs_(fs), stop_(std::move(stop)) {}

    Next visit(const VisitedFolder& folder) override {
        if (stop_.stop_requested()) {
            return Next::stop;
        }
        for (std::size_t i = folder.first; i < folder.last; ++i) {
            const Entry& entry = folder.listed->entries[i];
            if (!entry.is_file()) {
                continue;
            }
            const auto info = fs_.status(*folder.listed->folder, entry.name, true);
            if (!info || !info->regular || info->links == 0) {
                continue;
            }
            // A single name needs neither an identity lookup nor a place in the map.
            if (info->links == 1) {
                freed_ += info->size;
                continue;
            }
            const auto identity = fs_.identity(fs::path(join_text(folder.path, entry.name)), true);
            if (!identity) {
                continue;
            }
            // A file met for the first time starts at 0, so the increment below makes it 1.
            std::uint32_t& seen = names_seen_[*identity];
            // Equality adds the size once, at the last name. A file with three names, two in the
            // first backup and one in the second, goes 1, 2, 3 and is added during the second.
            if (++seen == info->links) {
                freed_ += info->size;
            }
        }
        return Next::go_on;
    }

    std::uintmax_t freed() const { return freed_; }

  private:
    FileSystem& fs_;
    const std::stop_token stop_;
    // Kept from one backup to the next, since a file's names may be spread over several.
    std::map<platform::FileIdentity, std::uint32_t> names_seen_;
    std::uintmax_t freed_ = 0;
};

}  // namespace

std::optional<std::vector<std::uintmax_t>> freed_in_turn(FileSystem& fs,
                                                         const std::vector<fs::path>& backups,
                                                         std::stop_token stop) {
    FreedCounter counter(fs, stop);
    std::vector<std::uintmax_t> freed;
    for (const fs::path& backup : backups) {
        walk_tree(fs, backup, counter);
        // A stopped walk leaves the counter partly filled, so its total is dropped here.
        if (stop.stop_requested()) {
            return std::nullopt;
        }
        // Cumulative: backups that free 5 and then 3 bytes give 5 and 8.
        freed.push_back(counter.freed());
    }
    return freed;
}

}  // namespace larkspan::store
