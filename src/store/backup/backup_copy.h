#pragma once

#include <chrono>
#include <filesystem>
#include <vector>

#include "store/backup/manifest.h"
#include "store/fault/file_problem.h"
#include "store/fault/skipped_file.h"
#include "store/fs/file_system.h"
#include "store/tree/tree_copy.h"

// The two copies a backup is made and read back by, set up in one place: what makes a
// folder a backup (hashed files, a manifest, no write permission) and what checks one as it
// is read must be the same wherever a backup is made or restored.
namespace larkspan::store {

// Copies the tree at `src` into `backup` as a backup (copy_with_progress, with `options`
// for the rest): every file hashed as it is copied, or linked where unchanged in
// options.link_from, and made read-only; then, before the copy's flush, the manifest of
// what was copied is written at the top of `backup` and its folders are made read-only,
// so that with options.flush all of it is on the disk when this returns; the manifest says
// the backup was made at `made`, and names the folders options.leave_out_folder left out and
// the links to folders kept as links. A file_copied given in `options` is told of each file
// once it is in the manifest; a before_flush runs first, while the top of `backup` can still
// be written to (for the summary). Files at the top of `src` under the names of a backup's
// own files are left out. Returns the files left out, and throws as copy_with_progress does,
// also when no folder stands at `src`; options' hash, source_required, read_only, leave_out,
// folder_made and link_kept are set here (options.folder_left_out, where given, still hears
// of each folder left out).
std::vector<SkippedFile> copy_as_backup(FileSystem& fs, const std::filesystem::path& src,
                                        const std::filesystem::path& backup,
                                        std::chrono::sys_seconds made,
                                        const ProgressCallback& progress, CopyOptions options);

struct CheckedCopy {
    std::vector<SkippedFile> skipped;   // as copy_with_progress returns them
    std::vector<FileProblem> problems;  // as ManifestCheck::problems: empty when all match
};

// Copies the backup at `backup` into `dst` (copy_with_progress, with `options` for the
// rest), checking every file against `manifest` (which must be the backup's) from the
// bytes it copies, and giving each the bits and modification time recorded there. The
// backup's own files (the manifest, the summary) are left out. A file that could not be
// copied is both skipped and a problem (unreadable); a link to a folder, kept as a link, is
// skipped, and a problem too where the manifest does not name it as one (check_entries: so
// is anything the backup holds that is no regular file). Throws as copy_with_progress does;
// options' hash, source_records, leave_out and file_copied are set here.
CheckedCopy copy_checked(FileSystem& fs, const std::filesystem::path& backup,
                         const std::filesystem::path& dst, const Manifest& manifest,
                         const ProgressCallback& progress, CopyOptions options);

}  // namespace larkspan::store
