#include "core/larkspan.h"

#include "core/dialogs.h"
#include "core/schedule_file.h"
#include "core/startup_warning.h"
#include "core/ui_queue.h"
#include "core/view.h"
#include "store/backup/backup_totals.h"
#include "store/backup/totals_thread.h"
#include "store/settings/location_file.h"
#include "store/settings/run_log.h"
#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;

Larkspan::Larkspan(View& view, Dialogs& dialogs, Shell& shell, UiQueue& ui_queue,
                   const Places& places, store::FileSystem& fs)
    : chrome_dir(places.chrome_dir),
      path_var(std::string()),
      view_(view),
      dialogs_(dialogs),
      shell_(shell),
      ui_queue_(ui_queue),
      fs_(fs),
      location_file_(places.location_file),
      default_backup_root_(places.default_backup_root),
      size_summer_(std::make_unique<store::TotalsThread>(
          [&fs](const fs::path& folder, std::stop_token stop) {
              return store::backup_totals(fs, folder, std::move(stop));
          },
          [this](std::uint64_t generation, std::size_t index, const store::BackupTotals& totals) {
              post([this, generation, index, totals] { add_row(generation, index, totals); });
          })) {
    recover_cut_off_restore();  // before anything else reads the data folder
    warn_of_stopped_automatic_backups(places);
    const store::SavedLocation saved =
        store::read_saved_location(fs_, location_file_, default_backup_root_);
    backup_root = saved.root;
    if (saved.problem) {
        post([this, message = text::saved_location_unusable(location_file_, *saved.problem,
                                                            default_backup_root_,
                                                            text::choose_with_set_location)] {
            dialogs_.show_error(text::error_title, message);
        });
    }
    path_var.set(store::utf8(backup_root));
    progress_var.bind([this](const int& value) { view_.show_progress(value); });
    status_var.bind([this](const std::string& text) { view_.show_status(text); });
    path_var.bind([this](const std::string& text) { view_.show_path(text); });

    // A backup root that cannot be made or read (a drive that is gone, a plain file in
    // the way, a read-only program folder) must not keep the window from opening: the
    // user is told, the list stays empty, and Set Location can pick another place. The
    // location file is left as it is.
    std::optional<std::string> failure;
    try {
        // Checked first (nothing is made inside the data folder), then made and listed.
        refresh_backup_list();
    } catch (...) {
        failure = text::describe_current_failure();
    }
    if (failure) {
        // Posted, so the box has the window behind it.
        post([this, message = text::cannot_use_root(backup_root, *failure)] {
            dialogs_.show_error(text::error_title, message);
        });
    }
}

void Larkspan::warn_of_stopped_automatic_backups(const Places& places) {
    if (places.schedule_file.empty()) {
        return;
    }
    const std::optional<StartupWarning> warning =
        startup_warning(load_schedule(places.schedule_file),
                        store::read_runs(fs_, places.run_log, warning_runs_needed),
                        std::chrono::system_clock::now(), read_warned_marker(places.warning_marker),
                        places.run_log);
    if (!warning) {
        return;
    }
    post([this, title = warning->title, message = warning->text] {
        dialogs_.show_warning(title, message);
    });
    try {
        write_warned_marker(places.warning_marker, warning->key);
    } catch (const fs::filesystem_error&) {
        // Then the next start warns again: better twice than never.
    }
}

void Larkspan::recover_cut_off_restore() {
    store::Recovery recovery;
    try {
        recovery = larkspan::recover_cut_off_restore(fs_, chrome_dir);
    } catch (...) {
        // Nothing was changed, and the user must hear of it: the data folder may be set
        // aside under another name.
        post([this, message = text::cut_off_restore_failed(text::describe_current_failure())] {
            dialogs_.show_error(text::error_title, message);
        });
        return;
    }
    switch (recovery.kind) {
        case store::Recovery::Kind::finished:
            status_var.set(text::finished_cut_off_restore);
            break;
        case store::Recovery::Kind::tidied:
            status_var.set(text::tidied_cut_off_restore);
            break;
        case store::Recovery::Kind::unclear:
            post([this, message = text::cut_off_restore(recovery)] {
                dialogs_.show_error(text::error_title, message);
            });
            break;
        case store::Recovery::Kind::none:
        case store::Recovery::Kind::undone:
            break;  // the data folder is as the user left it
    }
    if (!recovery.not_in_journal.empty()) {
        post([this, message = text::strangers_left(recovery.not_in_journal)] {
            dialogs_.show_warning(text::strangers_title, message);
        });
    }
}

Larkspan::~Larkspan() {
    size_summer_.reset();
    if (worker_.joinable()) {
        stop_->request_stop();
        worker_.join();
    }
    if (tidier_.joinable()) {
        tidier_.request_stop();  // what is left of the old data folder, the next start removes
        tidier_.join();
    }
    *alive_ = false;
}

void Larkspan::post(std::function<void()> operation) {
    ui_queue_.post([alive = alive_, operation = std::move(operation)] {
        if (*alive) {
            operation();
        }
    });
}

fs::path Larkspan::load_backup_location() const {
    const fs::path& settings_file = location_file_;
    const fs::path& default_path = default_backup_root_;
    return store::read_backup_location(fs_, settings_file, default_path);
}

void Larkspan::save_backup_location(const fs::path& path) const {
    store::write_backup_location(fs_, location_file_, path);
}

bool Larkspan::attempt(const std::function<void()>& step, const std::string& title,
                       const std::string& sentence) {
    try {
        step();
        return true;
    } catch (...) {
        dialogs_.show_error(title, sentence + "\n\n" + text::describe_current_failure());
        return false;
    }
}

}  // namespace larkspan
