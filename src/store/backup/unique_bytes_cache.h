#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/backup/catalogue.h"
#include "store/fs/file_system.h"
#include "store/text/path_text.h"

// Each backup's unique bytes (backup_totals.h), kept in a small file of the backup root
// so that a list need not ask the system of every file of every backup. The figures are
// counted on the disk, never guessed, and trusted only while they match the backups there:
// the same names, each with a whole manifest (size, time and identity) as it was when its
// figure was counted, and no deletion on its way out. Anything else (a folder removed or
// put there by hand, a manifest changed, the file broken or missing) counts them all
// again. A backup without a whole manifest, or a link, is counted afresh every time.
// Making or deleting a backup counts again only what that changes. Kept only while no
// backup is being made or deleted, where the root takes it; a change inside a backup's
// folders that leaves its manifest as it was is not seen.
namespace larkspan::store {

// The unique bytes of each of `backups`, in their order, as list_backups gave them for
// `word` under `root`: from the kept figures where they hold, otherwise counted (and kept
// for next time where they can be). Never throws for disk trouble: what cannot be counted
// counts 0.
std::vector<std::uintmax_t> unique_bytes_of(FileSystem& fs, const std::filesystem::path& root,
                                            std::string_view word,
                                            const std::vector<Backup>& backups) noexcept;

// Brings the kept figures up to date once the backup at `made` was made with the files
// unchanged in `linked_from` linked to it: its own figure and that one's are counted.
// Where the figures did not hold before, or something else changed meanwhile, they are
// left for the next list to count. Never throws.
void note_backup_made(FileSystem& fs, const std::filesystem::path& root, std::string_view word,
                      const std::filesystem::path& made,
                      const std::optional<std::filesystem::path>& linked_from) noexcept;

// A deletion of the backup at `backup` under `root`, for the kept figures: made just
// before the deletion, which it reads the backup for (its files that have one other name),
// and told once the backup is gone, which counts again the backups that held those other
// names. Never throws.
class FiguresOnDeletion {
  public:
    FiguresOnDeletion(FileSystem& fs, const std::filesystem::path& root, std::string_view word,
                      const std::filesystem::path& backup) noexcept;
    ~FiguresOnDeletion();
    FiguresOnDeletion(const FiguresOnDeletion&) = delete;
    FiguresOnDeletion& operator=(const FiguresOnDeletion&) = delete;

    void deleted() noexcept;

    struct State;

  private:
    FileSystem& fs_;
    std::unique_ptr<State> state_;  // null once nothing can be kept
};

// The name of the file the figures of `word`'s backups are kept in, in the backup root.
std::filesystem::path unique_bytes_file_name(std::string_view word);

}  // namespace larkspan::store
