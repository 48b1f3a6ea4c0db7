#include "core/backup_service.h"

#include "core/due_notice.h"
#include "core/service_steps.h"
#include "core/texts.h"
#include "store/backup/backup_check.h"
#include "store/backup/backup_copy.h"
#include "store/backup/read_only_backup.h"
#include "store/backup/unique_bytes_cache.h"
#include "store/backup/work_folders.h"
#include "store/fault/error.h"
#include "store/fault/stopped.h"
#include "store/fs/disk_space.h"
#include "store/fs/overlap.h"
#include "store/fs/whole_paths.h"

namespace larkspan {

namespace fs = std::filesystem;

BackupService::BackupService(Places places, store::FileSystem& fs, std::optional<fs::path> root)
    : places_(std::move(places)), fs_(&fs) {
    if (root) {
        root_ = std::move(*root);
        return;
    }
    store::SavedLocation saved =
        store::read_saved_location(fs, places_.location_file, places_.default_backup_root);
    root_ = std::move(saved.root);
    location_problem_ = saved.problem;
}

bool BackupService::has_data_folder() const {
    try {
        return store::something_at(*fs_, places_.data_folder);
    } catch (const fs::filesystem_error&) {
        return false;
    }
}

void BackupService::check_root() const {
    if (store::folders_overlap(*fs_, root_, places_.data_folder)) {
        throw store::Error(store::fault::RootOverlapsData{places_.data_folder});
    }
    for (const auto& work : store::restore_work_folders(places_.data_folder)) {
        if (store::folders_overlap(*fs_, root_, work)) {
            throw store::Error(store::fault::RootInRestoreWork{work});
        }
    }
}

void BackupService::prepare_root() const {
    check_root();
    store::make_folders(*fs_, root_);
}

BackupService::Moved BackupService::moved_to(const fs::path& root) const {
    BackupService moved(places_, *fs_, root);
    moved.prepare_root();
    // Listed and saved before it takes effect: a place whose backups could not be listed,
    // or that would not be remembered at the next start, is refused.
    std::vector<store::Backup> backups = moved.list();
    store::write_backup_location(*fs_, places_.location_file, root);
    return {std::move(moved), std::move(backups)};
}

BackupService::Moved BackupService::moved_to_default() const {
    return moved_to(places_.default_backup_root);
}

store::Recovery BackupService::recover() const {
    return store::recover_restore(*fs_, places_.data_folder);
}

bool BackupService::cut_off_restore_left() const noexcept {
    return store::cut_off_restore_left(*fs_, places_.data_folder);
}

std::vector<store::Backup> BackupService::list() const {
    check_root();
    return store::list_backups(*fs_, root_, places_.browser->backup_word, places_.data_folder);
}

std::optional<store::Backup> BackupService::find(const fs::path& name) const {
    check_root();
    return store::find_backup(*fs_, root_, name, places_.browser->backup_word, places_.data_folder);
}

store::Backup BackupService::named(const fs::path& name) const {
    if (auto backup = find(name)) {
        return std::move(*backup);
    }
    throw store::Error(store::fault::NoSuchBackup{name, root_});
}

store::Backup BackupService::latest() const {
    auto backups = list();
    if (backups.empty()) {
        throw store::Error(store::fault::NoBackups{root_});
    }
    return std::move(backups.front());
}

std::optional<store::Backup> BackupService::newest_made() const {
    return store::newest_made_backup(*fs_, root_, places_.browser->backup_word,
                                     places_.data_folder);
}

store::Backup BackupService::backup_at(const fs::path& path) const {
    return store::backup_at(*fs_, path, places_.browser->backup_word);
}

std::optional<store::BackupTotals> BackupService::totals(const fs::path& backup,
                                                         std::stop_token stop) const {
    return store::backup_totals(*fs_, backup, std::move(stop));
}

std::vector<std::uintmax_t> BackupService::unique_bytes(
    const std::vector<store::Backup>& backups) const {
    return store::unique_bytes_of(*fs_, root_, places_.browser->backup_word, backups);
}

void BackupService::check_deletable(const store::Backup& backup) const {
    // What stands under its name now: a link put there since it was listed is no backup.
    if (const auto info = fs_->status(backup.path, false);
        info && info->kind != store::EntryKind::folder) {
        throw store::Error(store::fault::BackupMissing{backup.path});
    }
    if (store::folders_overlap(*fs_, backup.path, places_.data_folder)) {
        // Through a link, or a backup root around the data folder: never the live data.
        throw store::Error(store::fault::BackupOverlapsData{backup.path});
    }
    if (const auto reader = store::reader_of(*fs_, backup.path)) {
        throw store::Error(store::fault::BackupBeingRead{backup.path, *reader});
    }
}

void BackupService::delete_backup(const store::Backup& backup, const Job&) const {
    check_deletable(backup);
    // Asked again, and held, until it is gone: a reader that starts meanwhile finds no
    // backup, rather than one losing its files as it reads them.
    const store::ReadersHeldOff held(*fs_, backup.path);
    store::FiguresOnDeletion figures(*fs_, root_, places_.browser->backup_word, backup.path);
    store::delete_backup(*fs_, backup.path);
    figures.deleted();
}

PrunePlan BackupService::plan_prune(const KeepRules& rules, const fs::path& just_made) const {
    check_root();
    return larkspan::plan_prune(*fs_, root_, places_.browser->backup_word, places_.data_folder,
                                rules, just_made);
}

PruneResult BackupService::prune(
    const PrunePlan& plan, const Job& job,
    const std::function<void(const store::Backup&)>& removed_one) const {
    PruneResult result;
    result.free_before = store::free_space(*fs_, root_);
    const auto remove = [&](const store::Backup& backup) {
        if (job.stop.token().stop_requested()) {
            throw store::Stopped();
        }
        try {
            delete_backup(backup, job);
        } catch (const store::Error& error) {
            // A reader began on it since the plan: it stays, as one in use. Another program
            // removes it, or has: not there, so not this prune's to count.
            if (error.is<store::fault::BackupBeingRead>() ||
                error.is<store::fault::BackupMissing>()) {
                return;
            }
            throw;
        }
        result.removed.push_back(backup);
        if (removed_one) {
            removed_one(backup);
        }
    };
    for (std::size_t i = 0; i < plan.backups.size(); ++i) {
        if (!plan.decisions[i].keep() && !plan.decisions[i].for_space) {
            remove(plan.backups[i]);
        }
    }
    // Then what the space rule takes, oldest first, each only while the disk still lacks
    // the space: the plan's reckoning of what each frees is checked against the disk.
    for (std::size_t i = plan.backups.size(); i-- > 0;) {
        if (plan.decisions[i].for_space) {
            if (store::free_space(*fs_, root_) >= plan.keep_free) {
                break;
            }
            remove(plan.backups[i]);
        }
    }
    result.free_after = store::free_space(*fs_, root_);
    return result;
}

VerifyResult BackupService::verify(const store::Backup& backup, const Job& job) const {
    // No deletion or prune removes it while its files are read.
    const store::ReadingClaim reading(*fs_, backup.path, store::BackupReader::verify);
    VerifyResult result;
    const store::ManifestRead manifest = store::read_backup_manifest(*fs_, backup);
    result.manifest = manifest.state;
    if (!manifest.manifest) {
        return result;
    }
    result.files = manifest.manifest->totals().files;
    result.bytes = manifest.manifest->totals().bytes;
    job.progress.stage(Stage::checking);
    store::CheckOptions options;
    options.stop = job.stop.token();
    options.progress = [&job](const store::CopyProgress& done) { job.progress.copied(done); };
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    result.problems = store::check_backup(*fs_, backup.path, *manifest.manifest, options);
    // Only the newest's check vouches for the backups made after it (store/backup/link_source.h).
    if (const auto newest = newest_made(); newest && newest->path == backup.path) {
        service_steps::record_check(*fs_, backup.path, result.problems.empty(), now);
    }
    return result;
}

std::vector<store::RunRecord> BackupService::runs(std::size_t count) const {
    return store::read_runs(*fs_, places_.run_log, count);
}

std::optional<ScheduleRecord> BackupService::schedule() const {
    return load_schedule(*fs_, places_.schedule_file);
}

ScheduleStatus BackupService::schedule_status(Scheduler& scheduler) const {
    return {schedule(), scheduler.installed()};
}

BackupService::ScheduleOn BackupService::turn_on_schedule(Scheduler& scheduler,
                                                          const ScheduleSettings& settings) const {
    const std::optional<ScheduleRecord> earlier = schedule();
    const ScheduleInstall install =
        scheduler.install(automatic_run_arguments(settings, *places_.browser));
    const ScheduleRecord record{
        settings, install.via,
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now())};
    // Saved once its schedule is installed; where that fails, what the record before says is
    // installed again, or removed, before the failure goes on: the system never runs what
    // the record, which `schedule` and the window's warning go by, does not say.
    try {
        save_schedule(*fs_, places_.schedule_file, record);
    } catch (...) {
        const std::string why = text::describe_current_failure(places_.browser);
        try {
            if (earlier) {
                scheduler.install(automatic_run_arguments(earlier->settings, *places_.browser));
            } else {
                scheduler.remove();
            }
        } catch (...) {
            throw ScheduleError(why +
                                "; and the earlier automatic backups could not be put back: " +
                                text::describe_current_failure(places_.browser));
        }
        throw;
    }
    return {install, record};
}

ScheduleStatus BackupService::turn_off_schedule(Scheduler& scheduler) const {
    ScheduleStatus off{schedule(), std::nullopt};
    // Forgotten first: the backup at log-out, which removing it starts, then takes none.
    // Where removing fails, they are remembered again, as they still run.
    forget_schedule(*fs_, places_.schedule_file);
    try {
        scheduler.remove();
    } catch (...) {
        if (off.record) {
            try {
                save_schedule(*fs_, places_.schedule_file, *off.record);
            } catch (...) {
                // The failure to remove is what the user needs to hear.
            }
        }
        throw;
    }
    try {
        off.running = scheduler.installed();
    } catch (const ScheduleError&) {
        // Off as far as the program can turn them off; what else runs them is not known.
    }
    return off;
}

std::optional<StartupWarning> BackupService::take_startup_warning(
    std::chrono::system_clock::time_point now) const {
    if (places_.schedule_file.empty()) {
        return std::nullopt;
    }
    std::optional<StartupWarning> warning =
        startup_warning(schedule(), runs(warning_runs_needed), now,
                        read_warned_marker(*fs_, places_.warning_marker), places_.run_log);
    if (warning) {
        try {
            write_warned_marker(*fs_, places_.warning_marker, warning->key);
        } catch (...) {
            // Then the next start warns again: better twice than never.
        }
        return warning;
    }
    if (places_.notice_record.empty()) {
        return std::nullopt;
    }
    NoticeRecord record = load_notice_record(*fs_, places_.notice_record);
    if (!record.unshown) {
        return std::nullopt;
    }
    warning = unshown_warning(*places_.browser, record.unshown_why, places_.run_log);
    record.unshown.reset();
    record.unshown_why.clear();
    try {
        save_notice_record(*fs_, places_.notice_record, record);
    } catch (...) {
    }
    return warning;
}

}  // namespace larkspan
