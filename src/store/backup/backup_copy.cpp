#include "store/backup/backup_copy.h"

#include <stdexcept>

#include "store/backup/backup_check.h"
#include "store/backup/manifest_check.h"
#include "store/backup/manifest_file.h"
#include "store/backup/read_only_backup.h"
#include "store/backup/summary_file.h"

namespace larkspan::store {

namespace fs = std::filesystem;

std::vector<SkippedFile> copy_as_backup(FileSystem& fs, const fs::path& src, const fs::path& backup,
                                        std::chrono::sys_seconds made,
                                        const ProgressCallback& progress, CopyOptions options) {
    // Only written, never searched, and each path comes once from the walk: a list, without
    // the index a Manifest keeps.
    std::vector<ManifestEntry> manifest;
    options.hash = true;
    options.source_required = true;  // a backup of nothing is no backup
    options.read_only = true;
    options.leave_out = own_backup_files();  // the backup's own take the names
    options.file_copied = [&manifest, told = std::move(options.file_copied)](
                              const PathText& rel_path, const FileOutcome& outcome) {
        if (!outcome.hash) {
            throw std::logic_error("a file of the backup was not hashed");
        }
        manifest.push_back(
            {{outcome.bytes, outcome.modified, outcome.bits, *outcome.hash}, rel_path});
        if (told) {
            told(rel_path, outcome);
        }
    };
    std::vector<PathText> folders;
    options.folder_made = [&folders](const PathText& rel_path) { folders.push_back(rel_path); };
    std::vector<PathText> left_out;
    options.folder_left_out = [&left_out,
                               told = options.folder_left_out](const PathText& rel_path) {
        left_out.push_back(rel_path);
        if (told) {
            told(rel_path);
        }
    };
    // Named in the manifest, so that a link put into the backup later is told from these.
    std::vector<ManifestLink> links;
    options.link_kept = [&links](const PathText& rel_path, const FolderLink& link) {
        links.push_back({rel_path, link.target});
    };
    // Written before the copy's flush, which then puts them on the disk with the files (a
    // flush is a wait on the disk).
    options.before_flush = [&, own = std::move(options.before_flush)] {
        if (own) {
            own();  // while the top folder can still be written to
        }
        write_manifest(fs, backup, manifest, made, left_out, links);
        make_folders_read_only(fs, backup, folders);
    };
    return copy_with_progress(fs, src, backup, progress, options);
}

CheckedCopy copy_checked(FileSystem& fs, const fs::path& backup, const fs::path& dst,
                         const Manifest& manifest, const ProgressCallback& progress,
                         CopyOptions options) {
    ManifestCheck check(manifest);
    options.hash = true;
    options.source_records = &manifest;
    options.leave_out = own_backup_files();
    options.file_copied = [&check](const PathText& rel_path, const FileOutcome& outcome) {
        const ContentHash hash = outcome.hash.value_or(ContentHash{});
        if (outcome.recorded != nullptr) {
            // Found by the copy in `manifest`, the records it was given: one of its entries.
            check.read(static_cast<const ManifestEntry&>(*outcome.recorded), outcome.bytes, hash);
        } else {
            check.read(rel_path, outcome.bytes, hash);
        }
    };
    CheckedCopy copied;
    copied.skipped = copy_with_progress(fs, backup, dst, progress, options);
    for (const auto& file : copied.skipped) {
        if (!file.kept_link()) {
            check.unreadable(file.path, file.reason);
        }
    }
    // The copy follows links to files and passes over pipes and devices without a word, and
    // makes links to folders again: each held against the manifest too, which names the
    // links the backup was made with and nothing else of the kind.
    check_entries(fs, backup, check, {.stop = options.stop});
    copied.problems = check.problems();
    return copied;
}

}  // namespace larkspan::store
