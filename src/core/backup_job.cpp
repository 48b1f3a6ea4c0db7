#include "core/backup_name.h"
#include "core/dialogs.h"
#include "core/job_texts.h"
#include "core/shell.h"
#include "store/locations.h"
#include "store/path_text.h"
#include "store/stopped.h"
#include "store/tree_copy.h"

namespace larkspan {

namespace fs = std::filesystem;

void Larkspan::backup() {
    if (is_busy) {
        return;
    }
    std::error_code error;
    if (!fs::exists(chrome_dir, error)) {
        dialogs_.show_error("Chrome Not Found",
                            "Chrome User Data folder was not found:\n\n" + store::utf8(chrome_dir));
        return;
    }
    start_job(JobKind::backup,
              [this, source = chrome_dir, root_folder = backup_root](std::stop_token stop) {
                  _backup(source, root_folder, std::move(stop));
              });
}

void Larkspan::_backup(const fs::path& source, const fs::path& root_folder, std::stop_token stop) {
    static const JobTexts texts{"Backup failed", "Backup Failed", "Backup stopped"};
    run_job(texts, [&] {
        set_busy(true);
        set_progress(0);
        set_status("Closing Chrome...");
        shell_.end_browser();
        if (stop.stop_requested()) {
            throw store::Stopped();
        }
        store::ensure_folder(root_folder);
        const fs::path dest = unused_backup_folder(root_folder);
        set_status("Backing up...");
        try {
            copy_tree(source, dest, stop);
        } catch (const store::Stopped&) {
            store::remove_tree(dest);  // a cut-off copy must not pass for a backup
            throw;
        }
        set_status("Backup complete");
        // The new backup is listed before the buttons come back: the redraw is posted
        // ahead of the flag's own update.
        post([this] {
            attempt([this] { refresh_backup_list(); }, "Error",
                    "Could not read the backup folder.");
        });
    });
}

}  // namespace larkspan
