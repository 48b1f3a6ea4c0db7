#include <stdexcept>

#include "core/dialogs.h"
#include "core/job_texts.h"
#include "core/shell.h"
#include "core/skipped_text.h"
#include "store/overlap.h"
#include "store/path_text.h"
#include "store/staged_restore.h"
#include "store/stopped.h"
#include "store/tree_copy.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

std::string not_restored(const std::vector<store::SkippedFile>& skipped) {
    return files_text(skipped.size()) +
           " of the backup could not be copied, so the data folder was not changed:\n" +
           skipped_lines(skipped, false);
}

// Throws unless `backup` is a folder that holds files and can be copied onto `profile`.
void check_backup_to_restore(const fs::path& backup, const fs::path& profile) {
    std::error_code error;
    if (!fs::is_directory(backup, error)) {
        throw std::runtime_error("The backup folder no longer exists: " +
                                 store::display_path(backup));
    }
    store::refuse_overlapping_copy(backup, profile);
    if (!store::has_any_file(backup)) {
        throw std::runtime_error("The backup folder holds no files, so nothing was changed: " +
                                 store::display_path(backup));
    }
}

}  // namespace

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
    static const JobTexts texts{"Restore failed", "Restore Failed", "An error occurred.",
                                "Restore stopped, data folder unchanged"};
    run_job(texts, [&] {
        set_busy(true);
        set_progress(0);
        // Refused before the browser is ended, when it could only fail.
        check_backup_to_restore(path, profile);
        require_room(path, profile.parent_path(), stop);
        // A stop asked for while the backup was sized leaves the browser running.
        if (stop.stop_requested()) {
            throw store::Stopped();
        }
        shell_.end_browser();
        if (stop.stop_requested()) {
            throw store::Stopped();
        }
        set_status("Restoring...");
        check_backup_to_restore(path, profile);  // it may have gone while the browser ended
        // The backup is copied beside the data folder, which is only swapped for the copy
        // once the copy is complete and on the disk; until then it is not touched.
        store::StagedRestore staged(profile);
        const auto skipped = copy_tree(path, staged.folder(), stop);
        if (!skipped.empty()) {
            throw std::runtime_error(not_restored(skipped));
        }
        check_backup_to_restore(path, profile);  // it did not go while it was copied
        step("copied");
        pass_point_of_no_return(stop);
        const fs::path leftover = staged.swap_in([this](std::string_view name) { step(name); });
        set_status("Restore complete");
        if (!leftover.empty()) {
            post([this, folder = store::display_path(leftover)] {
                dialogs_.show_warning("Restore Complete",
                                      "The restore is complete, but the previous data folder "
                                      "could not be removed entirely:\n\n" +
                                          folder + "\n\nIt is removed at the next start.");
            });
        }
    });
}

}  // namespace larkspan
