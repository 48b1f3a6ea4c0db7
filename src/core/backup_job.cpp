#include "core/dialogs.h"
#include "core/job_texts.h"
#include "core/shell.h"
#include "core/skipped_text.h"
#include "store/catalogue.h"
#include "store/locations.h"
#include "store/path_text.h"
#include "store/stopped.h"
#include "store/work_folders.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

std::string skipped_warning(const std::vector<store::SkippedFile>& skipped) {
    return "The backup is complete, but " + files_text(skipped.size()) + " could not be copied:\n" +
           skipped_lines(skipped, true);
}

}  // namespace

void Larkspan::backup() {
    if (is_busy) {
        return;
    }
    std::error_code error;
    if (!fs::exists(chrome_dir, error)) {
        dialogs_.show_error("Chrome Not Found", "Chrome User Data folder was not found:\n\n" +
                                                    store::display_path(chrome_dir));
        return;
    }
    start_job(JobKind::backup,
              [this, source = chrome_dir, root_folder = backup_root](std::stop_token stop) {
                  _backup(source, root_folder, std::move(stop));
              });
}

void Larkspan::_backup(const fs::path& source, const fs::path& root_folder, std::stop_token stop) {
    static const JobTexts texts{"Backup failed", "Backup Failed", "An error occurred.",
                                "Backup stopped"};
    run_job(texts, [&] {
        set_busy(true);
        set_progress(0);
        set_status("Closing Chrome...");
        // Refused before the browser is ended, when it could only fail.
        check_backup_root(root_folder);
        store::ensure_folder(root_folder);
        // Files unchanged since the newest backup become links to it: only the rest is
        // copied, and only that needs room.
        const std::optional<fs::path> earlier = store::newest_made_backup(root_folder);
        require_room(source, root_folder, stop, earlier);
        // A stop asked for while the profile was sized leaves the browser running.
        if (stop.stop_requested()) {
            throw store::Stopped();
        }
        shell_.end_browser();
        if (stop.stop_requested()) {
            throw store::Stopped();
        }
        store::remove_leftovers(root_folder);
        // Copied under a name no catalogue lists, and named as a backup only once it is
        // complete and on the disk; dropped if anything below fails or stops it.
        store::UnfinishedBackup unfinished(root_folder);
        set_status("Backing up...");
        const auto skipped = copy_tree(source, unfinished.folder(), stop, earlier);
        step("copied");
        pass_point_of_no_return(stop);
        unfinished.complete();
        step("completed");
        set_status(skipped.empty() ? "Backup complete"
                                   : "Backup complete, " + files_text(skipped.size()) + " skipped");
        // The new backup is listed before the buttons come back: the redraw is posted
        // ahead of the flag's own update.
        post_list_refresh();
        if (!skipped.empty()) {
            post([this, text = skipped_warning(skipped)] {
                dialogs_.show_warning("Files Skipped", text);
            });
        }
    });
}

}  // namespace larkspan
