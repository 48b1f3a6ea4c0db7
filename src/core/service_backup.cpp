#include "core/backup_age.h"
#include "core/backup_service.h"
#include "core/browser_files/backup_summary.h"
#include "core/browser_files/summary_json.h"
#include "core/service_steps.h"
#include "core/summary_reader.h"
#include "core/texts.h"
#include "store/backup/backup_check.h"
#include "store/backup/backup_copy.h"
#include "store/backup/link_source.h"
#include "store/backup/summary_file.h"
#include "store/backup/unique_bytes_cache.h"
#include "store/backup/work_folders.h"
#include "store/fault/error.h"
#include "store/fault/stopped.h"
#include "store/fs/case_names.h"
#include "store/fs/small_file.h"
#include "store/fs/whole_paths.h"
#include "store/restore/data_folder_use.h"
#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;
using namespace service_steps;

namespace {

// A backup that may only be taken while the browser is closed never ends it, even when it
// starts meanwhile (the files it holds are reported as skipped).
class LeaveBrowser final : public Browser {
  public:
    void end() override {}
    bool running() override { return false; }
};

// Larger than any Local State the browser writes (its variations seed makes it hundreds of
// kilobytes), smaller than what would strain the memory.
constexpr std::size_t local_state_limit = 64 * 1024 * 1024;

// The cache folders of the data folder at `data_folder`, in the profiles its Local State
// lists beside the usual ones; a Local State that is missing or broken leaves the usual
// ones.
CacheFolders cache_folders(store::FileSystem& fs, const fs::path& data_folder) {
    std::vector<fs::path> profiles;
    if (const auto local_state =
            store::read_small_file(fs, data_folder / "Local State", local_state_limit)) {
        for (const std::string& folder : browser_files::profile_folders(*local_state)) {
            profiles.push_back(fs::path(std::u8string(folder.begin(), folder.end())));
        }
    }
    return CacheFolders(std::move(profiles));
}

// The newest backup of `word` under `root` to link to, once checked where a check is due;
// says in `result` why there is none where the newest was found unfit.
std::optional<Earlier> link_source(store::FileSystem& fs, const fs::path& root,
                                   std::string_view word, const fs::path& data_folder,
                                   const Job& job, BackupResult& result) {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    const store::LinkSource source =
        store::link_source(fs, root, word, now, link_check_interval, data_folder);
    if (!source.newest) {
        return std::nullopt;
    }
    const store::Backup& newest = *source.newest;
    if (source.use == store::LinkSource::Use::refused) {
        result.not_linked = NotLinked{newest.name,
                                      source.record->state == store::CheckRecord::State::damaged
                                          ? NotLinked::Why::damaged
                                          : NotLinked::Why::unconfirmed,
                                      0};
        return std::nullopt;
    }
    store::ManifestRead manifest = store::read_manifest(fs, newest.path);
    if (source.use == store::LinkSource::Use::check_first && manifest.manifest) {
        // Read while the browser still runs, so the check costs it nothing; at most once in
        // link_check_interval.
        job.progress.stage(Stage::checking_newest);
        const store::ReadingClaim reading(fs, newest.path, store::BackupReader::verify);
        store::CheckOptions options;
        options.stop = job.stop.token();
        options.progress = [&job](const store::CopyProgress& done) { job.progress.copied(done); };
        std::vector<store::FileProblem> problems;
        try {
            problems = store::check_backup(fs, newest.path, *manifest.manifest, options);
        } catch (const fs::filesystem_error&) {
            // Not to be read at all: nothing to link to either.
            result.not_linked = NotLinked{newest.name, NotLinked::Why::unreadable, 0};
            return std::nullopt;
        }
        record_check(fs, newest.path, problems.empty(), now);
        job.progress.stage(Stage::closing_browser);  // on to what came before the check
        if (!problems.empty()) {
            result.not_linked = NotLinked{newest.name, NotLinked::Why::damaged, problems.size()};
            return std::nullopt;
        }
    }
    return Earlier{newest.path, std::move(manifest.manifest)};
}

}  // namespace

BackupRun BackupService::run_backup(const BackupRequest& request, const Job& job,
                                    const BackupEvents& events) const {
    store::RunRecord record;
    record.time = std::chrono::time_point_cast<std::chrono::seconds>(Clock::now());
    const auto logged = [&](store::RunOutcome outcome) {
        if (!request.scheduled || places_.run_log.empty()) {
            return;
        }
        record.outcome = outcome;
        try {
            store::append_run(*fs_, places_.run_log, record);
        } catch (...) {
            if (events.log_failed) {
                events.log_failed(text::describe_current_failure(places_.browser));
            }
        }
    };
    BackupRun run;
    try {
        run = backed_up_and_pruned(request, job, events, record);
    } catch (const store::Stopped&) {
        logged(store::RunOutcome::stopped);
        throw;
    } catch (...) {
        record.message = text::describe_current_failure(places_.browser);
        logged(store::RunOutcome::failed);
        throw;
    }
    switch (run.outcome) {
        case BackupRun::Outcome::turned_off:
            break;
        case BackupRun::Outcome::not_due:
            logged(store::RunOutcome::not_due);
            break;
        case BackupRun::Outcome::browser_open:
            if (events.browser_open) {
                record.message = events.browser_open();
            }
            logged(store::RunOutcome::browser_open);
            break;
        case BackupRun::Outcome::backed_up:
            logged(run.prune_failure          ? store::RunOutcome::failed
                   : run.made.skipped.empty() ? store::RunOutcome::backed_up
                                              : store::RunOutcome::backed_up_skips);
            break;
    }
    return run;
}

BackupRun BackupService::backed_up_and_pruned(const BackupRequest& request, const Job& job,
                                              const BackupEvents& events,
                                              store::RunRecord& record) const {
    BackupRun run;
    if (request.at_log_out && !schedule()) {
        run.outcome = BackupRun::Outcome::turned_off;
        return run;
    }
    if (request.if_older_than) {
        const auto newest = newest_made();
        const auto now = Clock::now();
        if (newest && !backup_due(newest->made_at, now, *request.if_older_than)) {
            run.outcome = BackupRun::Outcome::not_due;
            run.age = backup_age(*newest->made_at, now);
            record.backup = store::utf8(newest->name);
            run.newest = newest;
            return run;
        }
    }
    if (request.if_browser_closed && job.browser.running()) {
        run.outcome = BackupRun::Outcome::browser_open;
        return run;
    }
    LeaveBrowser leave;
    const Job backup_job{job.progress, job.stop,
                         request.if_browser_closed ? static_cast<Browser&>(leave) : job.browser,
                         job.reopen_browser};
    try {
        run.made = back_up(backup_job, request.options);
    } catch (const store::Error& error) {
        const auto* space = error.as<store::fault::NotEnoughSpace>();
        if (space == nullptr || request.keep.free == 0) {
            throw;
        }
        store::fault::NotEnoughSpace named = *space;
        named.keep_free = request.keep.free;
        throw store::Error(named);
    }
    record.backup = store::utf8(run.made.backup.name);
    record.files_skipped = run.made.skipped.size();
    if (run.made.not_linked) {
        record.message = text::not_linked_warning(*run.made.not_linked);  // for `schedule`
    }
    if (!request.keep.any()) {
        return run;
    }
    if (run.made.left_files_out()) {
        // The older backups may hold what this one lacks: none goes for a backup that is
        // not whole.
        run.prune_withheld = true;
        record.message = text::prune_withheld;  // for `schedule` to show
        return run;
    }
    try {
        run.pruned = prune(plan_prune(request.keep, run.made.backup.path), job,
                           [&](const store::Backup& backup) {
                               record.pruned.push_back(store::utf8(backup.name));
                               if (events.removed) {
                                   events.removed(backup);
                               }
                           });
    } catch (...) {
        // The backup stands; only thinning out the old ones failed.
        record.message = text::describe_current_failure(places_.browser);
        run.prune_failure = std::current_exception();
    }
    return run;
}

BackupResult BackupService::back_up(const Job& job, const BackupOptions& backup_options) const {
    store::FileSystem& fs = *fs_;
    const fs::path& data_folder = places_.data_folder;
    const std::string_view word = places_.browser->backup_word;
    require_placed(places_);
    // Never a data folder half replaced: read only while no restore replaces it.
    const store::DataFolderUse reading(fs, data_folder, store::DataFolderUse::Kind::reading,
                                       waiting(job, Stage::waiting_for_restore));
    job.progress.stage(Stage::closing_browser);
    // Refused before the browser is ended, when it could only fail. A link that leads
    // nowhere (its disk not mounted) or a file holds no profile: its backup would be empty.
    if (!store::folder_at(fs, data_folder)) {
        throw store::Error(store::fault::DataFolderMissing{data_folder});
    }
    // Nor does an empty folder, such as the mount point of a disk not mounted: its backup
    // would be the newest, and could only be refused at its restore.
    if (!store::has_any_file(fs, data_folder)) {
        throw store::Error(store::fault::DataFolderEmpty{data_folder});
    }
    prepare_root();
    BackupResult result;
    // Files unchanged since the newest backup become links to it: only the rest is
    // copied, and only that needs room. Its manifest says what its files were; one that
    // cannot be trusted counts as none.
    const std::optional<Earlier> earlier = link_source(fs, root_, word, data_folder, job, result);
    // The caches, by their places in the profiles: the browser makes them anew.
    const CacheFolders caches = cache_folders(fs, data_folder);
    store::FolderFilter leave_out;
    if (!backup_options.with_caches) {
        leave_out = [&caches](const store::PathText& rel_path) {
            return caches.left_out(rel_path);
        };
    }
    require_room(fs, data_folder, root_, job, earlier, leave_out);
    // A stop asked for while the profile was sized leaves the browser running.
    throw_if_stopped(job);
    // Started again, where the job asks for it, once this is done with the data folder.
    const EndedBrowser ended(job);
    throw_if_stopped(job);
    store::remove_leftovers(fs, root_);
    // Copied under a name no catalogue lists, and named as a backup only once it is
    // complete and on the disk; dropped if anything below fails or stops it.
    store::UnfinishedBackup unfinished(fs, root_, word);
    job.progress.stage(Stage::backing_up);
    for (const fs::path& own : store::own_backup_files()) {
        if (store::something_at(fs, data_folder / own)) {
            // The backup's own files take these names.
            result.skipped.push_back({own, std::make_error_code(std::errc::file_exists).message()});
        }
    }
    store::CopyOptions options = job_copy(job);
    // Asked of the backup folder itself, once per backup: on a file system that takes "Case"
    // and "case" for one name, the second would overwrite the first in the copy.
    options.case_blind = !store::tells_case_apart(fs, unfinished.folder());
    if (earlier) {
        options.link_from = earlier->path;
        options.link_records = earlier->manifest ? &*earlier->manifest : nullptr;
    }
    // What it holds, read from the copy as the copy goes, and written once every file is in,
    // to be flushed with them.
    SummaryReader summary(fs, data_folder, unfinished.folder());
    options.file_copied = [&summary](const store::PathText& rel_path,
                                     const store::FileOutcome& outcome) {
        summary.copied(rel_path, outcome);
    };
    options.before_flush = [&] {
        store::write_summary(
            fs, unfinished.folder(),
            browser_files::json_text(browser_files::summary_json(summary.finish()), 2) + "\n");
    };
    options.leave_out_folder = leave_out;
    options.folder_left_out = [&result](const store::PathText& rel_path) {
        result.left_out.emplace_back(rel_path);
    };
    // Named below only once its manifest and summary are on the disk with its files.
    auto skipped = store::copy_as_backup(fs, data_folder, unfinished.folder(), unfinished.made(),
                                         job_progress(job), options);
    result.skipped.insert(result.skipped.end(), skipped.begin(), skipped.end());
    pass_point_of_no_return(job);
    const fs::path made = unfinished.complete();
    // The figures of what each backup alone holds: this one's, and that of the one it
    // links to.
    store::note_backup_made(fs, root_, word, made, options.link_from);
    result.backup = store::backup_at(fs, made, word);
    return result;
}

}  // namespace larkspan
