#include "core/backup_service.h"
#include "core/service_steps.h"
#include "store/backup/backup_copy.h"
#include "store/backup/read_only_backup.h"
#include "store/backup/summary_file.h"
#include "store/backup/work_folders.h"
#include "store/fault/error.h"
#include "store/fs/overlap.h"
#include "store/fs/permission_bits.h"
#include "store/fs/whole_paths.h"
#include "store/restore/data_folder_use.h"

namespace larkspan {

namespace fs = std::filesystem;
using namespace service_steps;

namespace {

// Throws unless `backup` is a folder (never a link to one) that holds files and can be
// copied onto `data_folder`.
void check_backup_to_restore(store::FileSystem& fs, const fs::path& backup,
                             const fs::path& data_folder) {
    if (!is_real_folder(fs, backup)) {
        throw store::Error(store::fault::BackupMissing{backup});
    }
    store::refuse_overlapping_copy(fs, backup, data_folder);
    if (!store::has_any_file(fs, backup, store::own_backup_files())) {
        throw store::Error(store::fault::BackupEmpty{backup});
    }
}

}  // namespace

RestoreResult BackupService::restore(const store::Backup& chosen, const Job& job,
                                     const AskUnchecked& ask) const {
    store::FileSystem& fs = *fs_;
    const fs::path& backup = chosen.path;
    const fs::path& data_folder = places_.data_folder;
    require_placed(places_);
    // Refused before the browser is ended, when it could only fail.
    check_backup_to_restore(fs, backup, data_folder);
    // A backup that shows the program made it but has no manifest lost it: never restored
    // as one from before manifests, unchecked without a word.
    const store::ManifestRead manifest = store::read_backup_manifest(fs, chosen);
    if (!may_restore(chosen, manifest, ask)) {
        RestoreResult declined;
        declined.declined = true;
        return declined;
    }
    require_room(fs, backup, data_folder.parent_path(), job);
    throw_if_stopped(job);
    // Claimed before the browser is ended, so it is not ended while backups in other
    // programs still read the data folder. The backup is copied beside the data folder,
    // which is only swapped for the copy once the copy is complete and on the disk; until
    // then it is not touched.
    store::StagedRestore staged(fs, data_folder, waiting(job, Stage::waiting_for_backup));
    // A stop asked for while the backup was sized or others read leaves the browser running.
    throw_if_stopped(job);
    // Started again, where the job asks for it, once the data folder is swapped in or the
    // restore failed.
    const EndedBrowser ended(job);
    throw_if_stopped(job);
    job.progress.stage(Stage::restoring);
    // No deletion or prune removes the backup while it is read.
    const store::ReadingClaim reading(fs, backup, store::BackupReader::restore);
    // It may have gone while the browser ended.
    check_backup_to_restore(fs, backup, data_folder);
    RestoreResult result;
    if (manifest.manifest) {
        result.caches_left_out = manifest.manifest->left_out().size();
    }
    std::vector<store::SkippedFile> failed;
    const auto sort_skipped = [&](std::vector<store::SkippedFile> skipped) {
        for (auto& file : skipped) {
            (file.kept_link() ? result.links : failed).push_back(std::move(file));
        }
    };
    if (manifest.manifest) {
        // Checked against the manifest as it is copied: the bytes are read anyway.
        auto copied = store::copy_checked(fs, backup, staged.folder(), *manifest.manifest,
                                          job_progress(job), job_copy(job));
        sort_skipped(std::move(copied.skipped));
        if (!copied.problems.empty()) {
            throw store::Error(store::fault::FilesDamaged{backup, std::move(copied.problems)});
        }
    } else {
        store::CopyOptions options = job_copy(job);
        // Made read-only as a backup, with its true bits in a manifest that is damaged or
        // gone: the owner at least gets to write again, as the browser must. A backup from
        // before manifests, or made by hand, is writable and keeps its files' bits.
        options.owner_writable =
            manifest.state.kind == store::ManifestState::Kind::damaged || is_read_only(fs, backup);
        sort_skipped(
            store::copy_with_progress(fs, backup, staged.folder(), job_progress(job), options));
    }
    if (!failed.empty()) {
        throw store::Error(store::fault::FilesNotCopied{backup, std::move(failed)});
    }
    check_backup_to_restore(fs, backup, data_folder);  // it did not go while it was copied
    pass_point_of_no_return(job);
    result.previous = staged.swap_in();
    return result;
}

fs::path BackupService::remove_set_aside(store::SetAsideDataFolder& previous,
                                         std::stop_token stop) const {
    return previous.remove(std::move(stop));
}

}  // namespace larkspan
