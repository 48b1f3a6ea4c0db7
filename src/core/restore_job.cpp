#include <stdexcept>

#include "core/job_texts.h"
#include "core/shell.h"
#include "store/overlap.h"
#include "store/path_text.h"
#include "store/stopped.h"
#include "store/tree_copy.h"

namespace larkspan {

namespace fs = std::filesystem;

void Larkspan::restore_selected() {
    if (is_busy) {
        return;
    }
    if (const auto path = find_backup([this] { return get_selected_backup_path(); }, "No Selection",
                                      "Select a backup first.")) {
        start_restore(*path);
    }
}

void Larkspan::restore_latest() {
    if (is_busy) {
        return;
    }
    if (const auto path = find_backup([this] { return get_latest_backup_path(); }, "No Backups",
                                      "No backups found.")) {
        start_restore(*path);
    }
}

void Larkspan::start_restore(const fs::path& backup) {
    start_job(JobKind::restore, [this, backup, profile = chrome_dir](std::stop_token stop) {
        _restore(backup, profile, std::move(stop));
    });
}

void Larkspan::_restore(const fs::path& path, const fs::path& profile, std::stop_token stop) {
    static const JobTexts texts{"Restore failed", "Restore Failed", "Restore stopped"};
    run_job(texts, [&] {
        set_busy(true);
        set_progress(0);
        shell_.end_browser();
        if (stop.stop_requested()) {
            throw store::Stopped();
        }
        set_status("Restoring...");
        // The data folder is only removed once it is sure to be replaced by a backup.
        std::error_code error;
        if (!fs::is_directory(path, error)) {
            throw std::runtime_error("The backup folder no longer exists: " + store::utf8(path));
        }
        store::refuse_overlapping_copy(path, profile);
        store::remove_tree(profile);
        copy_tree(path, profile, stop);
        set_status("Restore complete");
    });
}

}  // namespace larkspan
