/*
 * Holds the checks and small pieces of work that backup and restore jobs are put together from:
 * refusing a misplaced data folder or a missing profile, measuring free room, setting up a copy,
 * and ending and reopening the browser. Refusals and stops leave as exceptions, while plain
 * questions about a folder return a bool. The callbacks made here and EndedBrowser keep a
 * reference to the Job, so it must outlive them. Its stop token is polled between short steps and
 * handed to the long walks over files.
 */
#include "core/service_steps.h"

#include <chrono>
#include <thread>

#include "core/browser_contents.h"
#include "store/backup/check_record.h"
#include "store/backup/manifest_file.h"
#include "store/backup/summary_file.h"
#include "store/fault/error.h"
#include "store/fault/stopped.h"
#include "store/fs/disk_space.h"
#include "store/fs/permission_bits.h"
#include "store/text/path_text.h"
#include "store/tree/folder_size.h"

namespace larkspan::service_steps {

namespace fs = std::filesystem;

void throw_if_stopped(const Job& job) {
    if (job.stop.token().stop_requested()) {
        throw store::Stopped();
    }
}

void pass_point_of_no_return(const Job& job) {
    job.stop.pass_point_of_no_return([&job] { job.progress.stage(Stage::waiting_for_answer); });
}

bool is_folder(store::FileSystem& fs, const fs::path& path) {
    const auto info = fs.status(path, true);
    // Anything but a file passes, and a path whose status cannot be read counts as no folder.
    return info && info->kind != store::EntryKind::file;
}

bool is_real_folder(store::FileSystem& fs, const fs::path& path) {
    // The link is not followed here, so it shows up as a link and fails the test for a folder.
    const auto info = fs.status(path, false);
    return info && info->kind == store::EntryKind::folder;
}

bool may_restore(const store::Backup& chosen, const store::ManifestRead& manifest,
                 const AskUnchecked& ask) {
    if (manifest.state.kind != store::ManifestState::Kind::damaged) {
        return true;
    }
    // An empty `ask` has to be caught before the call below, since calling an empty std::function
    // throws std::bad_function_call instead of the readable error.
    if (!ask) {
        throw store::Error(store::fault::ManifestDamaged{chosen.path, manifest.state.problem,
                                                         manifest.state.error});
    }
    return ask({chosen.name, manifest.state.problem, manifest.state.error});
}

bool is_read_only(store::FileSystem& fs, const fs::path& path) {
    const auto info = fs.status(path, true);
    // When the status cannot be read the answer is false, as for a folder that can be written to.
    return info && !store::lets_anyone_write(info->bits);
}

store::CopyOptions job_copy(const Job& job) {
    store::CopyOptions options;
    options.stop = job.stop.token();
    options.flush = true;
    options.clear_destination = false;
    options.leave_out = store::own_backup_files();
    return options;
}

store::ProgressCallback job_progress(const Job& job) {
    return [&job](const store::CopyProgress& progress) { job.progress.copied(progress); };
}

void require_room(store::FileSystem& fs, const fs::path& source, const fs::path& destination,
                  const Job& job, const std::optional<Earlier>& link_from,
                  const store::FolderFilter& leave_out) {
    fs::path existing = destination;
    // The destination may not exist yet, and free space can only be asked of something that does.
    // With only /mnt/disk there, /mnt/disk/backups/new climbs two steps. The second condition ends
    // the climb at the root, whose parent is itself.
    while (!is_folder(fs, existing) && existing.has_relative_path()) {
        existing = existing.parent_path();
    }
    const std::uintmax_t available = store::free_space(fs, existing);
    // The data the files hold: the copy keeps the holes of sparse files, which take no room.
    const std::optional<store::TreeTotals> totals =
        store::tree_totals(fs, source, job.stop.token(), leave_out);
    // No totals means that the walk was cut short by a stop, not that the source is empty.
    if (!totals) {
        throw store::Stopped();
    }
    const std::uintmax_t whole = totals->data_bytes;
    // What will be linked is worked out only when the whole would not fit: it takes a
    // second look at every file.
    const std::uintmax_t needed =
        link_from && whole > available
            ? store::size_to_copy(fs, source, link_from->path,
                                  link_from->manifest ? &*link_from->manifest : nullptr,
                                  job.stop.token(), leave_out)
            : whole;
    store::require_room(needed, available, destination);
}

void record_check(store::FileSystem& fs, const fs::path& backup, bool sound,
                  std::chrono::sys_seconds at) noexcept {
    // The function is noexcept, so an exception that got past this block would end the program.
    try {
        store::write_check_record(
            fs, backup,
            {sound ? store::CheckRecord::State::sound : store::CheckRecord::State::damaged, at});
    } catch (...) {
        // Unrecorded, the check is made again by the next backup: only time is lost.
    }
}

EndedBrowser::EndedBrowser(const Job& job) : job_(job) {
    job_.browser.end();
}

// Runs when the job fails with an exception too, so the browser comes back either way. reopen()
// must not throw: an exception leaving a destructor ends the program.
EndedBrowser::~EndedBrowser() {
    if (job_.reopen_browser) {
        job_.browser.reopen();
    }
}

store::DataFolderUse::Wait waiting(const Job& job, Stage stage) {
    // `said` lives in the callback itself, hence `mutable`. Three tries in a row report the stage
    // once and sleep three times, 300 ms in all.
    return [&job, stage, said = false]() mutable {
        if (!said) {
            job.progress.stage(stage);
            said = true;
        }
        throw_if_stopped(job);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Checked again after the sleep, so that a stop asked for meanwhile is seen before the
        // next try.
        throw_if_stopped(job);
    };
}

void require_placed(const Places& places) {
    if (!places.data_folder.is_absolute()) {
        throw store::Error(store::fault::DataFolderNotPlaced{
            places.data_folder, places.data_folder_variable.name,
            places.data_folder_variable.value.value_or(fs::path())});
    }
}

void require_profile(store::FileSystem& fs, const fs::path& folder, const std::string& profile,
                     bool in_backup) {
    // A name that is not plain is never joined to the folder, so it cannot lead to a place outside
    // it; the error put in its stead ends as NoSuchProfile below.
    const auto info =
        browser_contents::plain_profile_name(profile)
            ? fs.status(folder / store::path_from_utf8(profile), !in_backup)
            : store::Result<store::FileInfo>(std::make_error_code(std::errc::invalid_argument));
    // Has to come before the next test, which would report the link as a missing profile.
    if (info && info->kind == store::EntryKind::folder_link) {
        throw store::Error(store::fault::ProfileIsLink{store::path_from_utf8(profile), folder});
    }
    if (!info || info->kind != store::EntryKind::folder) {
        throw store::Error(store::fault::NoSuchProfile{store::path_from_utf8(profile), folder});
    }
}

}  // namespace larkspan::service_steps
