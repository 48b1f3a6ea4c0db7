#include "jobs/backup_name.h"
#include "jobs/job_texts.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/path_text.h"
#include "platform/qt/shell.h"
#include "store/locations.h"
#include "store/tree_copy.h"
#include "window/larkspan.h"

namespace larkspan {

namespace fs = std::filesystem;

void Larkspan::backup() {
    if (is_busy) {
        return;
    }
    std::error_code error;
    if (!fs::exists(chrome_dir, error)) {
        dialogs_.show_error(
            QStringLiteral("Chrome Not Found"),
            QStringLiteral("Chrome User Data folder was not found:\n\n") + to_qstring(chrome_dir));
        return;
    }
    start_job(JobKind::backup, [this, source = chrome_dir, root_folder = backup_root] {
        _backup(source, root_folder);
    });
}

void Larkspan::_backup(const fs::path& source, const fs::path& root_folder) {
    static const JobTexts texts{QStringLiteral("Backup failed"), QStringLiteral("Backup Failed"),
                                QStringLiteral("Backup stopped")};
    run_job(texts, [&] {
        set_busy(true);
        set_progress(0);
        set_status(QStringLiteral("Closing Chrome..."));
        shell_.end_browser();
        throw_if_stopped();
        store::ensure_folder(root_folder);
        const fs::path dest = unused_backup_folder(root_folder);
        set_status(QStringLiteral("Backing up..."));
        try {
            copy_tree(source, dest);
        } catch (const JobStopped&) {
            store::remove_tree(dest);  // a cut-off copy must not pass for a backup
            throw;
        }
        set_status(QStringLiteral("Backup complete"));
        refresh_and_wait();
    });
}

}  // namespace larkspan
