#include "core/dialogs.h"
#include "core/larkspan.h"

namespace larkspan {

namespace fs = std::filesystem;

void Larkspan::delete_selected() {
    if (is_busy) {
        return;
    }
    const auto path =
        find_backup([this] { return get_selected_backup_path(); }, text::no_selection);
    if (!path) {
        return;
    }
    if (!attempt([&] { check_deletable(*path, chrome_dir); }, text::delete_job.failure_title,
                 text::delete_job.failure_sentence)) {
        return;
    }
    if (!dialogs_.ask_yes_no(text::delete_title,
                             text::delete_question(store::backup_at(fs_, *path)))) {
        return;
    }
    start_job(JobKind::delete_backup, [this, backup = *path, profile = chrome_dir](const Job&) {
        _delete(backup, profile);
    });
}

void Larkspan::_delete(const fs::path& path, const fs::path& profile) {
    run_job(text::delete_job, [&] {
        set_status(text::deleting);
        try {
            delete_backup(fs_, path, profile);
        } catch (...) {
            post_list_refresh();  // it may be out of the list already, with a part of it left
            throw;
        }
        post_list_refresh();
        set_status(text::backup_deleted);
    });
}

}  // namespace larkspan
