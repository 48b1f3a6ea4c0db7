/*
 * Walks a backup folder and reports what it finds to a ManifestCheck, which gathers the problems.
 * check_backup also reads and hashes the files, while check_entries makes the same walk without
 * opening them and adds to a check its caller owns. Both hand a Reader to walk_tree, which may
 * call it from several threads. Trouble with one entry is recorded and the walk goes on; a stop
 * request or an unreadable top folder ends it with an exception.
 */
#include "store/backup/backup_check.h"

#include <algorithm>
#include <mutex>

#include "store/backup/manifest_check.h"
#include "store/backup/manifest_file.h"
#include "store/backup/summary_file.h"
#include "store/fault/stopped.h"
#include "store/fs/error_kinds.h"
#include "store/tree/file_copy.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// Holds each entry of a backup against its manifest: links to folders by where they lead,
// anything else that is not a folder by being a regular file, and, with `read_content`, each
// regular file by its content.
class Reader final : public TreeVisitor {
  public:
    // Keeps references to the path, options and check, so these must outlive the walk. `files` is
    // just the starting total for progress.
    Reader(FileSystem& fs, const fs::path& top, std::uint64_t files, const CheckOptions& options,
           ManifestCheck& check, bool read_content)
        : fs_(fs), top_(top), options_(options), check_(check), read_content_(read_content) {
        progress_.files_total = files;
    }

    Next visit(const VisitedFolder& folder) override {
        const Folder& in = *folder.listed->folder;
        for (std::size_t i = folder.first; i < folder.last; ++i) {
            if (options_.stop.stop_requested()) {
                // Thrown, not returned, so that a half-finished check cannot pass for a complete
                // list of problems.
                throw Stopped();
            }
            const Entry& entry = folder.listed->entries[i];
            if (entry.kind == EntryKind::folder ||
                is_top_entry(folder, entry, own_backup_files())) {
                continue;
            }
            const PathText rel_path = join_text(folder.rel_path, entry.name);
            // Handled before the status query below, since a folder link is judged by its target
            // and would otherwise be reported as not a regular file.
            if (entry.kind == EntryKind::folder_link) {
                const auto link = fs_.read_link(in, entry.name);
                if (link) {
                    check_.link(rel_path, link->target);
                } else if (!says_gone(link.error())) {
                    check_.unreadable(fs::path(rel_path), link.error().message());
                }
                continue;
            }
            // Not followed: a link to a file is no file a backup holds, even to the right bytes.
            const auto info =
                entry.info ? Result<FileInfo>(*entry.info) : fs_.status(in, entry.name, false);
            if (!info) {
                if (!says_gone(info.error())) {
                    check_.unreadable(fs::path(rel_path), info.error().message());
                }
                continue;  // gone meanwhile: missing
            }
            // Without read_content_ a regular file gets no report here; copy_checked, for one,
            // reports its content to the same check while copying.
            if (!info->regular) {
                check_.not_a_file(rel_path);
            } else if (read_content_) {
                read(in, rel_path, entry.name);
            }
        }
        return Next::go_on;
    }

    Next unlisted(const UnlistedFolder& folder) override {
        // An empty relative path is the backup folder itself. Nothing can be compared then, and
        // going on would make the whole manifest look missing.
        if (folder.rel_path.empty()) {
            throw fs::filesystem_error("cannot read folder", top_, folder.error);
        }
        // A subfolder that vanished needs no report of its own: its files are never reported as
        // read.
        if (!folder.gone) {
            check_.unreadable(fs::path(folder.rel_path), folder.error.message());
        }
        return Next::go_on;
    }

  private:
    void read(const Folder& in, const PathText& rel_path, const fs::path& name) {
        auto file = fs_.open_file(in, name);
        if (!file) {
            if (!says_gone(file.error())) {
                check_.unreadable(fs::path(rel_path), file.error().message());
            }
            return;  // gone meanwhile: missing
        }
        std::uint64_t bytes = 0;
        const auto hash = hash_rest(fs_, **file, bytes, options_.stop);
        // Hashing also fails when a stop interrupts it, so this is asked first; otherwise the file
        // being read would be listed as unreadable.
        if (!hash && options_.stop.stop_requested()) {
            throw Stopped();
        }
        if (!hash) {
            check_.unreadable(fs::path(rel_path), hash.error().message());
            return;
        }
        check_.read(rel_path, bytes, *hash);
        if (options_.progress) {
            // Held during the callback too, so reports arrive one at a time with rising counts. A
            // slow callback therefore delays other threads that finish a file.
            const std::lock_guard lock(progress_mutex_);
            // Files that could not be read are not counted, so the count may end below the total.
            // With 10 files in the manifest and 11 read, the last report says 11 of 11.
            ++progress_.files_done;
            // Files the manifest does not list come on top of its count.
            progress_.files_total = std::max(progress_.files_total, progress_.files_done);
            progress_.bytes_done += bytes;
            options_.progress(progress_);
        }
    }

    FileSystem& fs_;
    const fs::path& top_;
    const CheckOptions& options_;
    ManifestCheck& check_;
    std::mutex progress_mutex_;
    CopyProgress progress_;
    const bool read_content_;
};

}  // namespace

std::vector<FileProblem> check_backup(FileSystem& fs, const fs::path& backup,
                                      const Manifest& manifest, const CheckOptions& options) {
    ManifestCheck check(manifest);
    Reader reader(fs, backup, manifest.totals().files, options, check, true);
    walk_tree(fs, backup, reader,
              {.threads = options.threads == 0 ? worker_count(fs) : options.threads});
    // Asked only once the walk is over, because a file not yet reported cannot be told from a
    // missing one.
    return check.problems();
}

void check_entries(FileSystem& fs, const fs::path& backup, ManifestCheck& check,
                   const CheckOptions& options) {
    // The total of 0 is never shown: progress is reported from read(), which this walk does not
    // call.
    Reader reader(fs, backup, 0, options, check, false);
    walk_tree(fs, backup, reader,
              {.threads = options.threads == 0 ? worker_count(fs) : options.threads});
}

}  // namespace larkspan::store
