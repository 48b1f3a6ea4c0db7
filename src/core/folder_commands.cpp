#include "core/dialogs.h"
#include "core/larkspan.h"
#include "core/shell.h"
#include "store/backup/catalogue.h"
#include "store/fs/whole_paths.h"
#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;

void Larkspan::open_backup_folder() {
    attempt(
        [this] {
            check_backup_root(backup_root, chrome_dir);
            store::make_folders(fs_, backup_root);
            shell_.open_folder(backup_root);
        },
        text::error_title, text::cannot_open_root);
}

void Larkspan::set_backup_location() {
    if (is_busy) {
        return;
    }
    const auto chosen = dialogs_.pick_folder(text::pick_location_title, backup_root);
    if (!chosen || chosen->empty()) {
        return;
    }
    const fs::path new_backup_root = *chosen / "Chrome_Backups";
    attempt([&] { change_backup_root(new_backup_root, text::location_changed(new_backup_root)); },
            text::error_title, text::cannot_set_location);
}

void Larkspan::reset_backup_location() {
    if (is_busy) {
        return;
    }
    const fs::path default_path = default_backup_root_;
    attempt([&] { change_backup_root(default_path, text::location_reset); }, text::error_title,
            text::cannot_reset_location);
}

std::optional<fs::path> Larkspan::find_backup(
    const std::function<std::optional<fs::path>()>& look_up, const text::Box& none) {
    std::optional<fs::path> path;
    if (!attempt([&] { path = look_up(); }, text::error_title, text::cannot_read_root)) {
        return std::nullopt;
    }
    if (!path) {
        dialogs_.show_warning(none.title, none.text);
    }
    return path;
}

void Larkspan::change_backup_root(const fs::path& new_root, const std::string& status) {
    check_backup_root(new_root, chrome_dir);
    store::make_folders(fs_, new_root);
    // Read and saved before it takes effect: a place whose backups could not be listed, or
    // that would not be remembered at the next start, is refused, and the old one stays.
    std::vector<store::Backup> backups = store::list_backups(fs_, new_root);
    save_backup_location(new_root);
    backup_root = new_root;
    path_var.set(store::utf8(new_root));
    show_backups(std::move(backups));
    set_status(status);
}

}  // namespace larkspan
