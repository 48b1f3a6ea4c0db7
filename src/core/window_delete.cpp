/*
 * Deletes the selected backup as a job. Before the user is asked, the backup is looked up and
 * checked for being deletable, so no question is put about one that would be refused. The worker
 * then deletes its own copy of the record, whatever is selected by that time.
 */
#include "core/dialogs.h"
#include "core/window_presenter.h"

namespace larkspan {

void WindowPresenter::delete_selected() {
    if (busy_) {
        return;
    }
    const auto backup = find_backup([this] { return get_selected_backup(); }, text::no_selection);
    if (!backup) {
        return;
    }
    if (!attempt([&] { service_.check_deletable(*backup); }, text::delete_job.failure_title,
                 text::delete_job.failure_sentence)) {
        return;
    }
    if (!dialogs_.ask_yes_no(text::delete_title, text::delete_question(*backup))) {
        return;
    }
    start_job(JobKind::delete_backup, [this, service = service_, backup = *backup](const Job& job) {
        run_delete(service, backup, job);
    });
}

void WindowPresenter::run_delete(const BackupService& service, const store::Backup& backup,
                                 const Job& job) {
    run_job(text::delete_job, [&] {
        set_status(text::deleting);
        // The list is redrawn on failure too, and the rethrow leaves run_job to tell a stop from a
        // failure.
        try {
            service.delete_backup(backup, job);
        } catch (...) {
            post_list_refresh();  // it may be out of the list already, with a part of it left
            throw;
        }
        post_list_refresh();
        set_status(text::backup_deleted);
    });
}

}  // namespace larkspan
