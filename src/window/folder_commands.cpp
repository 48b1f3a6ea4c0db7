/*
 * Carries out the commands that delete a backup, open the backup folder or move the backup root.
 * Each does its file work inside `attempt`, which turns an exception into an error box, so the
 * steps after a failing one are skipped. Those that delete or move return at once while a job is
 * running. Both ways of moving the root end in change_backup_root.
 */
#include "platform/qt/dialogs.h"
#include "platform/qt/path_text.h"
#include "platform/qt/shell.h"
#include "store/locations.h"
#include "store/overlap.h"
#include "store/path_text.h"
#include "store/tree_copy.h"
#include "window/larkspan.h"

#include <stdexcept>

namespace larkspan {

namespace fs = std::filesystem;

namespace {

const QString error_title = QStringLiteral("Error");

}  // namespace

void Larkspan::delete_selected() {
    if (is_busy) {
        return;
    }
    const auto path =
        find_backup([this] { return get_selected_backup_path(); }, QStringLiteral("No Selection"),
                    QStringLiteral("Select a backup first."));
    // The order matters: without a path, find_backup has already told the user, and the question
    // is not asked.
    if (!path ||
        !dialogs_.ask_yes_no(QStringLiteral("Delete"), QStringLiteral("Delete selected backup?"))) {
        return;
    }
    attempt(
        [&] {
            store::remove_tree(*path);  // a link to a folder goes as a link
            refresh_backup_list();
            set_status(QStringLiteral("Backup deleted"));
        },
        QStringLiteral("Delete Failed"), QStringLiteral("Could not delete backup."));
}

void Larkspan::open_backup_folder() {
    attempt(
        [this] {
            // The folder may have been removed since the window opened, so it is made again before
            // the shell is asked to show it.
            store::ensure_folder(backup_root);
            shell_.open_folder(backup_root);
        },
        error_title, QStringLiteral("Could not open backup folder."));
}

void Larkspan::set_backup_location() {
    if (is_busy) {
        return;
    }
    const auto chosen = dialogs_.pick_folder(QStringLiteral("Select Backup Location"), backup_root);
    if (!chosen || chosen->empty()) {
        return;
    }
    // Backups go to a subfolder of the choice: picking D:\Saves gives D:\Saves\Chrome_Backups. The
    // overlap check below looks at this full path, not at the folder picked.
    const fs::path new_backup_root = *chosen / "Chrome_Backups";
    attempt(
        [&] {
            // Backups inside the data folder would be copied into every later backup and
            // wiped by every restore; a root around it would be wiped likewise.
            if (store::folders_overlap(new_backup_root, chrome_dir)) {
                // Thrown rather than shown here, so `attempt` reports the refusal like any other
                // failure; no folder has been made and no setting changed yet.
                throw std::runtime_error(
                    "Backups cannot be kept inside the Chrome User Data "
                    "folder, nor in a folder that contains it: " +
                    store::utf8(chrome_dir));
            }
            change_backup_root(new_backup_root, QStringLiteral("Backup location changed to: ") +
                                                    to_qstring(new_backup_root));
        },
        error_title, QStringLiteral("Could not set backup location."));
}

void Larkspan::reset_backup_location() {
    if (is_busy) {
        return;
    }
    const fs::path default_path = store::get_default_backup_root();
    attempt(
        [&] {
            change_backup_root(default_path, QStringLiteral("Backup location reset to default."));
        },
        error_title, QStringLiteral("Could not reset backup location."));
}

std::optional<fs::path> Larkspan::find_backup(
    const std::function<std::optional<fs::path>()>& look_up, const QString& none_title,
    const QString& none_text) {
    std::optional<fs::path> path;
    // `attempt` returns only success or failure, so the result comes out through `path`. A look-up
    // that throws gets the error box alone, without the warning below.
    if (!attempt([&] { path = look_up(); }, error_title,
                 QStringLiteral("Could not read the backup folder."))) {
        return std::nullopt;
    }
    if (!path) {
        dialogs_.show_warning(none_title, none_text);
    }
    return path;
}

// Catches nothing itself: callers run it inside `attempt`. The list is redrawn only after
// `backup_root` is set, because the redraw reads that field.
void Larkspan::change_backup_root(const fs::path& new_root, const QString& status) {
    store::ensure_folder(new_root);  // on failure nothing has changed yet
    backup_root = new_root;
    path_var.set(to_qstring(new_root));
    save_backup_location(new_root);
    refresh_backup_list();
    set_status(status);
}

}  // namespace larkspan
