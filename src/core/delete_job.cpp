#include <stdexcept>

#include "core/dialogs.h"
#include "core/job_texts.h"
#include "store/overlap.h"
#include "store/path_text.h"
#include "store/work_folders.h"

namespace larkspan {

namespace fs = std::filesystem;

void Larkspan::delete_selected() {
    if (is_busy) {
        return;
    }
    const auto path = find_backup([this] { return get_selected_backup_path(); }, "No Selection",
                                  "Select a backup first.");
    if (!path) {
        return;
    }
    if (store::folders_overlap(*path, chrome_dir)) {
        // Through a link, or a backup root around the data folder: never the live data.
        dialogs_.show_error("Delete Failed",
                            "Could not delete backup.\n\nThis folder is, holds or lies inside "
                            "the Chrome User Data folder: " +
                                store::display_path(*path));
        return;
    }
    if (!dialogs_.ask_yes_no("Delete", "Delete selected backup?")) {
        return;
    }
    start_job(JobKind::delete_backup, [this, backup = *path](std::stop_token) { _delete(backup); });
}

void Larkspan::_delete(const fs::path& path) {
    static const JobTexts texts{"Delete failed", "Delete Failed", "Could not delete backup.",
                                "Delete failed"};
    run_job(texts, [&] {
        set_status("Deleting...");
        store::delete_backup(path);  // a link to a folder goes as a link
        post_list_refresh();
        set_status("Backup deleted");
    });
}

}  // namespace larkspan
