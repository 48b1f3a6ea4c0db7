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
    start_restore([this] { return get_selected_backup_path(); }, QStringLiteral("No Selection"),
                  QStringLiteral("Select a backup first."));
}

void Larkspan::restore_latest() {
    start_restore([this] { return get_latest_backup_path(); }, QStringLiteral("No Backups"),
                  QStringLiteral("No backups found."));
}

void Larkspan::start_restore(const std::function<std::optional<fs::path>()>& look_up,
                             const QString& none_title, const QString& none_text) {
    if (is_busy) {
        return;
    }
    std::optional<fs::path> path;
    if (!attempt([&] { path = look_up(); }, QStringLiteral("Error"),
                 QStringLiteral("Could not read the backup folder."))) {
        return;
    }
    if (!path) {
        dialogs_.show_warning(none_title, none_text);
        return;
    }
    start_job(JobKind::restore,
              [this, backup = *path, profile = chrome_dir] { _restore(backup, profile); });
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
