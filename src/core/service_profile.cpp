#include "core/backup_service.h"
#include "core/browser_contents.h"
#include "core/browser_files/local_state_edit.h"
#include "core/service_steps.h"
#include "store/backup/backup_copy.h"
#include "store/backup/read_only_backup.h"
#include "store/backup/summary_file.h"
#include "store/backup/work_folders.h"
#include "store/fault/error.h"
#include "store/fs/overlap.h"
#include "store/fs/small_file.h"
#include "store/fs/whole_paths.h"
#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;
using namespace service_steps;

namespace {

const fs::path local_state_name("Local State");

// `Local State` of `folder` as text; "{}" where there is none, as the browser starts one.
std::string local_state_of(store::FileSystem& fs, const fs::path& folder) {
    const fs::path file = folder / local_state_name;
    store::WholeFile read = store::read_whole_file(fs, file, browser_contents::file_limit);
    switch (read.kind) {
        case store::WholeFile::Kind::read:
            return std::move(read.content);
        case store::WholeFile::Kind::missing:
            return "{}";
        case store::WholeFile::Kind::too_large:
            throw fs::filesystem_error("cannot read", file,
                                       std::make_error_code(std::errc::file_too_large));
        case store::WholeFile::Kind::unreadable:
            break;
    }
    throw fs::filesystem_error("cannot read", file, read.error);
}

// Today's `Local State` with the entry of `profile` from the backup's, where today's does
// not keep the profile; nothing where it does, and nothing of it is to change.
std::optional<std::string> local_state_to_write(store::FileSystem& fs, const fs::path& data_folder,
                                                const fs::path& backup,
                                                const std::string& profile) {
    const std::string today = local_state_of(fs, data_folder);
    if (browser_files::keeps_profile(today, profile)) {
        return std::nullopt;
    }
    const std::string then = local_state_of(fs, backup);
    auto edited = browser_files::with_profile_entry(today, then, profile);
    if (edited) {
        return std::move(edited).value();
    }
    switch (edited.fault()) {
        case browser_files::EntryCopyFault::today_unreadable:
            throw BrowserFileError(
                data_folder / local_state_name,
                browser_files::read_browser_json(today)
                    ? browser_files::FileFault{browser_files::JsonFault::wrong_shape, 0,
                                               "profile.info_cache"}
                    : browser_files::read_browser_json(today).fault());
        case browser_files::EntryCopyFault::backup_unreadable:
            throw BrowserFileError(backup / local_state_name,
                                   browser_files::read_browser_json(then).fault());
        case browser_files::EntryCopyFault::backup_has_no_entry:
            break;
    }
    throw store::Error(
        store::fault::ProfileNotListed{store::path_from_utf8(profile), backup / local_state_name});
}

}  // namespace

RestoreResult BackupService::restore_profile(const store::Backup& chosen,
                                             const std::string& profile, const Job& job,
                                             const AskUnchecked& ask) const {
    store::FileSystem& fs = *fs_;
    const fs::path& backup = chosen.path;
    const fs::path& data_folder = places_.data_folder;
    require_placed(places_);
    // Refused before the browser is ended, when it could only fail.
    if (!is_real_folder(fs, backup)) {
        throw store::Error(store::fault::BackupMissing{backup});
    }
    store::refuse_overlapping_copy(fs, backup, data_folder);
    require_profile(fs, backup, profile, true);
    const fs::path part = store::path_from_utf8(profile);
    const fs::path source = backup / part;
    if (!store::has_any_file(fs, source)) {
        throw store::Error(store::fault::BackupEmpty{source});
    }
    // One profile beside the others: the rest of the data folder must be there to keep.
    if (!store::folder_at(fs, data_folder)) {
        throw store::Error(store::fault::DataFolderMissing{data_folder});
    }
    const store::ManifestRead manifest = store::read_backup_manifest(fs, chosen);
    if (!may_restore(chosen, manifest, ask)) {
        RestoreResult declined;
        declined.declined = true;
        return declined;
    }
    require_room(fs, source, data_folder, job);
    throw_if_stopped(job);
    // Claimed as a whole restore is, so that no backup reads the data folder half changed.
    store::StagedRestore staged(fs, data_folder, part, waiting(job, Stage::waiting_for_backup));
    throw_if_stopped(job);
    // Started again, where the job asks for it, once the profile is swapped in or the
    // restore failed.
    const EndedBrowser ended(job);
    throw_if_stopped(job);
    job.progress.stage(Stage::restoring);
    const store::ReadingClaim reading(fs, backup, store::BackupReader::restore);
    require_profile(fs, backup, profile, true);  // it may have gone while the browser ended
    RestoreResult result;
    std::vector<store::SkippedFile> failed;
    const auto sort_skipped = [&](std::vector<store::SkippedFile> skipped) {
        for (auto& file : skipped) {
            (file.kept_link() ? result.links : failed).push_back(std::move(file));
        }
    };
    store::CopyOptions options = job_copy(job);
    options.leave_out.clear();  // the backup's own files lie above the profile
    if (manifest.manifest) {
        const store::Manifest inside = store::part_of(*manifest.manifest, part);
        auto copied =
            store::copy_checked(fs, source, staged.folder(), inside, job_progress(job), options);
        sort_skipped(std::move(copied.skipped));
        if (!copied.problems.empty()) {
            for (store::FileProblem& problem : copied.problems) {
                problem.path = part / problem.path;  // as the backup's manifest names it
            }
            throw store::Error(store::fault::FilesDamaged{backup, std::move(copied.problems)});
        }
    } else {
        options.owner_writable =
            manifest.state.kind == store::ManifestState::Kind::damaged || is_read_only(fs, backup);
        sort_skipped(
            store::copy_with_progress(fs, source, staged.folder(), job_progress(job), options));
    }
    if (!failed.empty()) {
        for (store::SkippedFile& file : failed) {
            file.path = part / file.path;
        }
        throw store::Error(store::fault::FilesNotCopied{backup, std::move(failed)});
    }
    // Read now, once the browser is ended and no longer writes it.
    if (auto local_state = local_state_to_write(fs, data_folder, backup, profile)) {
        staged.replace_file_with_swap(local_state_name, std::move(*local_state));
    }
    require_profile(fs, backup, profile, true);  // it did not go while it was copied
    pass_point_of_no_return(job);
    result.previous = staged.swap_in();
    return result;
}

}  // namespace larkspan
