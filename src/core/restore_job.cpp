#include "core/dialogs.h"
#include "core/larkspan.h"
#include "store/fault/error.h"

namespace larkspan {

namespace fs = std::filesystem;

void Larkspan::restore_selected() {
    if (is_busy) {
        return;
    }
    if (const auto path =
            find_backup([this] { return get_selected_backup_path(); }, text::no_selection)) {
        start_restore(*path);
    }
}

void Larkspan::restore_latest() {
    if (is_busy) {
        return;
    }
    const auto path = find_backup([this] { return get_latest_backup_path(); }, text::no_backups);
    // The newest by name need not be what the user means (a folder put there by hand, a
    // name stamped ahead of today): the data folder is replaced only once they have seen
    // which backup it is.
    if (path &&
        dialogs_.ask_yes_no(text::restore_latest_title,
                            text::restore_question(store::backup_at(fs_, *path), chrome_dir))) {
        start_restore(*path);
    }
}

void Larkspan::start_restore(const fs::path& backup, DamagedManifest damaged_manifest) {
    start_job(JobKind::restore,
              [this, backup, profile = chrome_dir, damaged_manifest](const Job& job) {
                  _restore(backup, profile, job, damaged_manifest);
              });
}

void Larkspan::_restore(const fs::path& path, const fs::path& profile, const Job& job,
                        DamagedManifest damaged_manifest) {
    run_job(text::restore_job, [&] {
        set_busy(true);
        set_progress(0);
        if (tidier_.joinable()) {
            // The last restore's old data folder is still on its way out. A stop of this job
            // ends that wait too: what is left of the folder, the next start removes.
            const std::stop_callback stop_tidying(
                job.stop.token(),
                [tidying = tidier_.get_stop_source()]() mutable { tidying.request_stop(); });
            tidier_.join();
        }
        RestoreResult result;
        try {
            result = restore_backup(path, profile, job, damaged_manifest);
        } catch (const store::Error& error) {
            if (error.fault != store::Fault::manifest_damaged) {
                throw;
            }
            // Refused before anything was done: whether to go on unchecked is the user's
            // call, asked once this job has ended.
            set_status(text::restore_not_started);
            post([this, path, alive = alive_,
                  question =
                      text::restore_unchecked_question(path, error.manifest_problem, error.code)] {
                if (close_when_idle_) {
                    return;  // the user asked to stop and close: nothing more is asked
                }
                if (!dialogs_.ask_yes_no(text::damaged_manifest_title, question) || !*alive ||
                    close_when_idle_) {
                    return;  // a No, or a window closed while the question was open
                }
                if (worker_.joinable()) {
                    worker_.join();  // ends in moments: its last updates come before ours
                }
                start_restore(path, DamagedManifest::restore_unchecked);
            });
            return;
        }
        set_status(text::restore_complete_status(result.links));
        if (!result.links.empty()) {
            post([this, warning = text::links_restored_warning(result.links)] {
                dialogs_.show_warning(text::restore_complete_title, warning);
            });
        }
        tidy_away(std::move(result.previous));
    });
}

void Larkspan::tidy_away(std::unique_ptr<store::SetAsideDataFolder> previous) {
    try {
        tidier_ = std::jthread([this, previous = std::move(previous)](std::stop_token stop) {
            const fs::path leftover = previous->remove(stop);
            if (!leftover.empty() && !stop.stop_requested()) {
                post([this, warning = text::leftover_warning(leftover)] {
                    dialogs_.show_warning(text::restore_complete_title, warning);
                });
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the old data folder stays for the next start to remove.
    }
}

}  // namespace larkspan
