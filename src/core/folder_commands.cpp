#include <stdexcept>

#include "core/dialogs.h"
#include "core/larkspan.h"
#include "core/shell.h"
#include "store/locations.h"
#include "store/overlap.h"
#include "store/path_text.h"
#include "store/tree_copy.h"

namespace larkspan {

namespace fs = std::filesystem;

void Larkspan::delete_selected() {
    if (is_busy) {
        return;
    }
    const auto path = find_backup([this] { return get_selected_backup_path(); }, "No Selection",
                                  "Select a backup first.");
    if (!path || !dialogs_.ask_yes_no("Delete", "Delete selected backup?")) {
        return;
    }
    attempt(
        [&] {
            store::remove_tree(*path);  // a link to a folder goes as a link
            refresh_backup_list();
            set_status("Backup deleted");
        },
        "Delete Failed", "Could not delete backup.");
}

void Larkspan::open_backup_folder() {
    attempt(
        [this] {
            store::ensure_folder(backup_root);
            shell_.open_folder(backup_root);
        },
        "Error", "Could not open backup folder.");
}

void Larkspan::set_backup_location() {
    if (is_busy) {
        return;
    }
    const auto chosen = dialogs_.pick_folder("Select Backup Location", backup_root);
    if (!chosen || chosen->empty()) {
        return;
    }
    const fs::path new_backup_root = *chosen / "Chrome_Backups";
    attempt(
        [&] {
            // Backups inside the data folder would be copied into every later backup and
            // wiped by every restore; a root around it would be wiped likewise.
            if (store::folders_overlap(new_backup_root, chrome_dir)) {
                throw std::runtime_error(
                    "Backups cannot be kept inside the Chrome User Data "
                    "folder, nor in a folder that contains it: " +
                    store::utf8(chrome_dir));
            }
            change_backup_root(new_backup_root,
                               "Backup location changed to: " + store::utf8(new_backup_root));
        },
        "Error", "Could not set backup location.");
}

void Larkspan::reset_backup_location() {
    if (is_busy) {
        return;
    }
    const fs::path default_path = default_backup_root_;
    attempt([&] { change_backup_root(default_path, "Backup location reset to default."); }, "Error",
            "Could not reset backup location.");
}

std::optional<fs::path> Larkspan::find_backup(
    const std::function<std::optional<fs::path>()>& look_up, const std::string& none_title,
    const std::string& none_text) {
    std::optional<fs::path> path;
    if (!attempt([&] { path = look_up(); }, "Error", "Could not read the backup folder.")) {
        return std::nullopt;
    }
    if (!path) {
        dialogs_.show_warning(none_title, none_text);
    }
    return path;
}

void Larkspan::change_backup_root(const fs::path& new_root, const std::string& status) {
    store::ensure_folder(new_root);  // on failure nothing has changed yet
    backup_root = new_root;
    path_var.set(store::utf8(new_root));
    save_backup_location(new_root);
    refresh_backup_list();
    set_status(status);
}

}  // namespace larkspan
