#include "core/operations.h"

#include <chrono>
#include <thread>

#include "store/backup/backup_check.h"
#include "store/backup/backup_copy.h"
#include "store/backup/work_folders.h"
#include "store/fault/error.h"
#include "store/fault/stopped.h"
#include "store/fs/disk_space.h"
#include "store/fs/native_file_system.h"
#include "store/fs/overlap.h"
#include "store/fs/permission_bits.h"
#include "store/fs/whole_paths.h"
#include "store/restore/data_folder_use.h"
#include "store/text/path_text.h"
#include "store/tree/folder_size.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

void throw_if_stopped(const Job& job) {
    if (job.stop.token().stop_requested()) {
        throw store::Stopped();
    }
}

// Where the job stops being stoppable; while the user is asked whether to stop it, it says
// so and waits for the answer.
void pass_point_of_no_return(const Job& job) {
    job.stop.pass_point_of_no_return([&job] { job.progress.stage(Stage::waiting_for_answer); });
}

bool is_folder(store::FileSystem& fs, const fs::path& path) {
    const auto info = fs.status(path, true);
    return info && info->kind != store::EntryKind::file;
}

// Whether nobody may write to the folder at `path`, as to a backup once made.
bool is_read_only(store::FileSystem& fs, const fs::path& path) {
    const auto info = fs.status(path, true);
    return info && !store::lets_anyone_write(info->bits);
}

// The options of a job's copy: stoppable, on the disk when it returns, into the empty
// folder made for it, never with the manifest of the source's top.
store::CopyOptions job_copy(const Job& job) {
    store::CopyOptions options;
    options.stop = job.stop.token();
    options.flush = true;
    options.clear_destination = false;
    options.leave_out = store::manifest_name();
    return options;
}

// Tells the job's sink of a copy's progress.
store::ProgressCallback job_progress(const Job& job) {
    return [&job](const store::CopyProgress& progress) { job.progress.copied(progress); };
}

// The earlier backup a backup links to, and its manifest where it has one to be trusted.
struct Earlier {
    fs::path path;
    std::optional<store::Manifest> manifest;
};

// Throws unless copying `source` (less what will be linked to `link_from`) fits into the
// free space of the disk that holds `destination` (or the nearest folder above it that
// exists); throws store::Stopped once a stop is asked for.
void require_room(const fs::path& source, const fs::path& destination, const Job& job,
                  const std::optional<Earlier>& link_from = {}) {
    fs::path existing = destination;
    while (!is_folder(job.fs, existing) && existing.has_relative_path()) {
        existing = existing.parent_path();
    }
    const std::uintmax_t available = store::free_space(job.fs, existing);
    const std::optional<std::uintmax_t> whole =
        store::folder_size_bytes(job.fs, source, job.stop.token());
    if (!whole) {
        throw store::Stopped();
    }
    // What will be linked is worked out only when the whole would not fit: it takes a
    // second look at every file.
    const std::uintmax_t needed =
        link_from && *whole > available
            ? store::size_to_copy(job.fs, source, link_from->path,
                                  link_from->manifest ? &*link_from->manifest : nullptr,
                                  job.stop.token())
            : *whole;
    store::require_room(needed, available, destination);
}

// Throws unless `backup` is a folder that holds files and can be copied onto `profile`.
void check_backup_to_restore(store::FileSystem& fs, const fs::path& backup,
                             const fs::path& profile) {
    if (!is_folder(fs, backup)) {
        throw store::Error(store::Fault::backup_missing, backup);
    }
    store::refuse_overlapping_copy(fs, backup, profile);
    if (!store::has_any_file(fs, backup, store::manifest_name())) {
        throw store::Error(store::Fault::backup_empty, backup);
    }
}

// Between tries while another program holds the data folder the other way: says so once,
// then waits a moment; throws store::Stopped once a stop is asked for.
store::DataFolderUse::Wait waiting(const Job& job, Stage stage) {
    return [&job, stage, said = false]() mutable {
        if (!said) {
            job.progress.stage(stage);
            said = true;
        }
        throw_if_stopped(job);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        throw_if_stopped(job);
    };
}

// A data folder whose place the environment did not give (LOCALAPPDATA or HOME not set) is
// a path below the working folder: a backup would copy, and a restore fill, some other
// folder. Refused before anything is made beside it.
void require_placed(const fs::path& data_folder) {
    if (!data_folder.is_absolute()) {
        throw store::Error(store::Fault::data_folder_not_placed, data_folder);
    }
}

}  // namespace

void check_backup_root(const fs::path& root, const fs::path& data_folder) {
    if (store::folders_overlap(store::native_file_system(), root, data_folder)) {
        throw store::Error(store::Fault::root_overlaps_data, data_folder);
    }
    for (const auto& work : store::restore_work_folders(data_folder)) {
        if (store::folders_overlap(store::native_file_system(), root, work)) {
            throw store::Error(store::Fault::root_in_restore_work, work);
        }
    }
}

BackupResult back_up(const fs::path& data_folder, const fs::path& backup_root, const Job& job) {
    require_placed(data_folder);
    // Never a data folder half replaced: read only while no restore replaces it.
    const store::DataFolderUse reading(job.fs, data_folder, store::DataFolderUse::Kind::reading,
                                       waiting(job, Stage::waiting_for_restore));
    job.progress.stage(Stage::closing_browser);
    // Refused before the browser is ended, when it could only fail. A link that leads
    // nowhere (its disk not mounted) or a file holds no profile: its backup would be empty.
    if (!store::folder_at(job.fs, data_folder)) {
        throw store::Error(store::Fault::data_folder_missing, data_folder);
    }
    // Nor does an empty folder, such as the mount point of a disk not mounted: its backup
    // would be the newest, and could only be refused at its restore.
    if (!store::has_any_file(job.fs, data_folder)) {
        throw store::Error(store::Fault::data_folder_empty, data_folder);
    }
    check_backup_root(backup_root, data_folder);
    store::make_folders(job.fs, backup_root);
    // Files unchanged since the newest backup become links to it: only the rest is
    // copied, and only that needs room. Its manifest says what its files were; one that
    // cannot be trusted counts as none.
    std::optional<Earlier> earlier;
    if (const auto newest = store::newest_made_backup(job.fs, backup_root)) {
        earlier = Earlier{newest->path, store::read_manifest(job.fs, newest->path).manifest};
    }
    require_room(data_folder, backup_root, job, earlier);
    // A stop asked for while the profile was sized leaves the browser running.
    throw_if_stopped(job);
    job.browser.end_browser();
    throw_if_stopped(job);
    store::remove_leftovers(job.fs, backup_root);
    // Copied under a name no catalogue lists, and named as a backup only once it is
    // complete and on the disk; dropped if anything below fails or stops it.
    store::UnfinishedBackup unfinished(job.fs, backup_root);
    job.progress.stage(Stage::backing_up);
    BackupResult result;
    if (store::something_at(job.fs, data_folder / store::manifest_name())) {
        // The backup's own manifest takes that name.
        result.skipped.push_back(
            {store::manifest_name(), std::make_error_code(std::errc::file_exists).message()});
    }
    store::CopyOptions options = job_copy(job);
    if (earlier) {
        options.link_from = earlier->path;
        options.link_records = earlier->manifest ? &*earlier->manifest : nullptr;
    }
    // Named below only once its manifest is on the disk with its files.
    auto skipped = store::copy_as_backup(job.fs, data_folder, unfinished.folder(),
                                         unfinished.made(), job_progress(job), options);
    result.skipped.insert(result.skipped.end(), skipped.begin(), skipped.end());
    pass_point_of_no_return(job);
    const fs::path made = unfinished.complete();
    result.backup = store::backup_at(job.fs, made);
    return result;
}

RestoreResult restore_backup(const fs::path& backup, const fs::path& data_folder, const Job& job,
                             DamagedManifest damaged_manifest) {
    require_placed(data_folder);
    // Refused before the browser is ended, when it could only fail.
    check_backup_to_restore(job.fs, backup, data_folder);
    const store::ManifestRead manifest = store::read_manifest(job.fs, backup);
    if (manifest.state.kind == store::ManifestState::Kind::damaged &&
        damaged_manifest == DamagedManifest::refuse) {
        store::Error refused(store::Fault::manifest_damaged, backup, {}, manifest.state.error);
        refused.manifest_problem = manifest.state.problem;
        throw refused;
    }
    require_room(backup, data_folder.parent_path(), job);
    throw_if_stopped(job);
    // Claimed before the browser is ended, so it is not ended while backups in other
    // programs still read the data folder. The backup is copied beside the data folder,
    // which is only swapped for the copy once the copy is complete and on the disk; until
    // then it is not touched.
    store::StagedRestore staged(job.fs, data_folder, waiting(job, Stage::waiting_for_backup));
    // A stop asked for while the backup was sized or others read leaves the browser running.
    throw_if_stopped(job);
    job.browser.end_browser();
    throw_if_stopped(job);
    job.progress.stage(Stage::restoring);
    // No prune removes the backup while it is read.
    const store::ReadingClaim reading(job.fs, backup);
    // It may have gone while the browser ended.
    check_backup_to_restore(job.fs, backup, data_folder);
    RestoreResult result;
    std::vector<store::SkippedFile> failed;
    const auto sort_skipped = [&](std::vector<store::SkippedFile> skipped) {
        for (auto& file : skipped) {
            (file.kept_link() ? result.links : failed).push_back(std::move(file));
        }
    };
    if (manifest.manifest) {
        // Checked against the manifest as it is copied: the bytes are read anyway.
        auto copied = store::copy_checked(job.fs, backup, staged.folder(), *manifest.manifest,
                                          job_progress(job), job_copy(job));
        sort_skipped(std::move(copied.skipped));
        if (!copied.problems.empty()) {
            store::Error refused(store::Fault::files_damaged, backup);
            refused.problems = std::move(copied.problems);
            throw refused;
        }
    } else {
        store::CopyOptions options = job_copy(job);
        // Made read-only as a backup, with its true bits in a manifest that is damaged or
        // gone: the owner at least gets to write again, as the browser must. A backup from
        // before manifests, or made by hand, is writable and keeps its files' bits.
        options.owner_writable = manifest.state.kind == store::ManifestState::Kind::damaged ||
                                 is_read_only(job.fs, backup);
        sort_skipped(
            store::copy_with_progress(job.fs, backup, staged.folder(), job_progress(job), options));
    }
    if (!failed.empty()) {
        store::Error refused(store::Fault::files_not_copied, backup);
        refused.files = std::move(failed);
        throw refused;
    }
    check_backup_to_restore(job.fs, backup, data_folder);  // it did not go while it was copied
    pass_point_of_no_return(job);
    result.previous = staged.swap_in();
    return result;
}

void check_deletable(const fs::path& backup, const fs::path& data_folder) {
    if (store::folders_overlap(store::native_file_system(), backup, data_folder)) {
        // Through a link, or a backup root around the data folder: never the live data.
        throw store::Error(store::Fault::backup_overlaps_data, backup);
    }
}

void delete_backup(store::FileSystem& fs, const fs::path& backup, const fs::path& data_folder) {
    check_deletable(backup, data_folder);
    store::delete_backup(fs, backup);  // a link to a folder goes as a link
}

VerifyResult verify_backup(store::FileSystem& fs, const fs::path& backup, ProgressSink& progress,
                           std::stop_token stop) {
    VerifyResult result;
    const store::ManifestRead manifest = store::read_manifest(fs, backup);
    result.manifest = manifest.state;
    if (!manifest.manifest) {
        return result;
    }
    result.files = manifest.manifest->totals().files;
    result.bytes = manifest.manifest->totals().bytes;
    progress.stage(Stage::checking);
    store::CheckOptions options;
    options.stop = std::move(stop);
    options.progress = [&progress](const store::CopyProgress& done) { progress.copied(done); };
    result.problems = store::check_backup(fs, backup, *manifest.manifest, options);
    return result;
}

store::Recovery recover_cut_off_restore(store::FileSystem& fs, const fs::path& data_folder) {
    return store::recover_restore(fs, data_folder);
}

}  // namespace larkspan
