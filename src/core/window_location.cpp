#include "core/dialogs.h"
#include "core/shell.h"
#include "core/window_presenter.h"
#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;

void WindowPresenter::open_backup_folder() {
    attempt(
        [this] {
            service_.prepare_root();
            shell_.open_folder(service_.backup_root());
        },
        text::error_title, text::cannot_open_root);
}

void WindowPresenter::set_backup_location() {
    if (busy_) {
        return;
    }
    const auto chosen = dialogs_.pick_folder(text::pick_location_title, service_.backup_root());
    if (!chosen || chosen->empty()) {
        return;
    }
    const fs::path new_backup_root = *chosen / backup_folder_name(service_.browser());
    attempt(
        [&] {
            change_backup_root(service_.moved_to(new_backup_root),
                               text::location_changed(new_backup_root));
        },
        text::error_title, text::cannot_set_location);
}

void WindowPresenter::reset_backup_location() {
    if (busy_) {
        return;
    }
    attempt([&] { change_backup_root(service_.moved_to_default(), text::location_reset); },
            text::error_title, text::cannot_reset_location);
}

std::optional<store::Backup> WindowPresenter::find_backup(
    const std::function<std::optional<store::Backup>()>& look_up, const text::Box& none) {
    std::optional<store::Backup> backup;
    if (!attempt([&] { backup = look_up(); }, text::error_title, text::cannot_read_root)) {
        return std::nullopt;
    }
    if (!backup) {
        dialogs_.show_warning(none.title, none.text);
    }
    return backup;
}

void WindowPresenter::change_backup_root(BackupService::Moved moved, const std::string& status) {
    service_ = std::move(moved.service);
    path_var_.set(store::utf8(service_.backup_root()));
    show_backups(std::move(moved.backups));
    set_status(status);
}

}  // namespace larkspan
