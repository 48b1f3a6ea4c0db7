#include "core/dialogs.h"
#include "core/larkspan.h"

namespace larkspan {

namespace fs = std::filesystem;

void Larkspan::backup() {
    if (is_busy) {
        return;
    }
    std::error_code error;
    if (!fs::exists(chrome_dir, error)) {
        dialogs_.show_error(text::chrome_not_found_title, text::chrome_not_found(chrome_dir));
        return;
    }
    start_job(JobKind::backup, [this, source = chrome_dir, root_folder = backup_root](
                                   const Job& job) { _backup(source, root_folder, job); });
}

void Larkspan::_backup(const fs::path& source, const fs::path& root_folder, const Job& job) {
    run_job(text::backup_job, [&] {
        set_busy(true);
        set_progress(0);
        const BackupResult result = back_up(source, root_folder, job);
        set_status(text::backup_complete_status(result.skipped));
        // The new backup is listed before the buttons come back: the redraw is posted
        // ahead of the flag's own update.
        post_list_refresh();
        if (!result.skipped.empty()) {
            post([this, warning = text::skipped_warning(result.skipped)] {
                dialogs_.show_warning(text::files_skipped_title, warning);
            });
        }
    });
}

}  // namespace larkspan
