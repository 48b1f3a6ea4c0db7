#include <stdexcept>

#include "jobs/job_texts.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/shell.h"
#include "store/overlap.h"
#include "store/path_text.h"
#include "store/tree_copy.h"
#include "window/larkspan.h"

namespace larkspan {

namespace fs = std::filesystem;

void Larkspan::restore_selected() {
    if (is_busy) {
        return;
    }
    if (const auto path =
            find_backup([this] { return get_selected_backup_path(); },
                        QStringLiteral("No Selection"), QStringLiteral("Select a backup first."))) {
        start_restore(*path);
    }
}

void Larkspan::restore_latest() {
    if (is_busy) {
        return;
    }
    if (const auto path =
            find_backup([this] { return get_latest_backup_path(); }, QStringLiteral("No Backups"),
                        QStringLiteral("No backups found."))) {
        start_restore(*path);
    }
}

void Larkspan::start_restore(const fs::path& backup) {
    start_job(JobKind::restore,
              [this, backup, profile = chrome_dir] { _restore(backup, profile); });
}

void Larkspan::_restore(const fs::path& path, const fs::path& profile) {
    static const JobTexts texts{QStringLiteral("Restore failed"), QStringLiteral("Restore Failed"),
                                QStringLiteral("Restore stopped")};
    run_job(texts, [&] {
        set_busy(true);
        set_progress(0);
        shell_.end_browser();
        throw_if_stopped();
        set_status(QStringLiteral("Restoring..."));
        // The data folder is only removed once it is sure to be replaced by a backup.
        std::error_code error;
        if (!fs::is_directory(path, error)) {
            throw std::runtime_error("The backup folder no longer exists: " + store::utf8(path));
        }
        store::refuse_overlapping_copy(path, profile);
        store::remove_tree(profile);
        copy_tree(path, profile);
        set_status(QStringLiteral("Restore complete"));
    });
}

}  // namespace larkspan
