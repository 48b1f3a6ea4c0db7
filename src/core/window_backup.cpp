/*
 * Backs up the browser's data folder as a job. The command refuses while another job runs or when
 * there is no data folder, then hands the work to start_job, whose worker runs run_backup.
 * Everything for the window is posted from there to the UI thread in the order it should appear:
 * status, list, then warnings.
 */
#include "core/dialogs.h"
#include "core/window_presenter.h"

namespace larkspan {

void WindowPresenter::backup() {
    if (busy_) {
        return;
    }
    if (!service_.has_data_folder()) {
        dialogs_.show_error(text::not_found_title(service_.browser()),
                            text::not_found(service_.data_folder(), service_.browser()));
        return;
    }
    // The worker gets its own service and options, fixed at the click, so a setting changed later
    // does not reach a running job.
    start_job(JobKind::backup,
              [this, service = service_, options = BackupOptions{!settings_.leave_out_caches}](
                  const Job& job) { run_backup(service, options, job); });
}

void WindowPresenter::run_backup(const BackupService& service, const BackupOptions& options,
                                 const Job& job) {
    run_job(text::backup_job, [&] {
        set_busy(true);
        set_progress(0);
        // If this throws, the steps below are skipped and run_job reports the stop or failure.
        const BackupResult result = service.back_up(job, options);
        set_status(text::backup_complete_status(result.skipped, result.left_out.size()));
        // The new backup is listed before the buttons come back: the redraw is posted
        // ahead of the flag's own update.
        post_list_refresh();
        if (!result.skipped.empty()) {
            post([this, warning = text::skipped_warning(result.skipped)] {
                dialogs_.show_warning(text::files_skipped_title, warning);
            });
        }
        if (result.not_linked) {
            post([this, warning = text::not_linked_warning(*result.not_linked)] {
                dialogs_.show_warning(text::not_linked_title, warning);
            });
        }
    });
}

}  // namespace larkspan
