#include "core/window_presenter.h"

#include "core/dialogs.h"
#include "core/ui_queue.h"
#include "core/view.h"
#include "store/path_text.h"
#include "store/size_summer.h"

namespace larkspan {

namespace fs = std::filesystem;

WindowPresenter::WindowPresenter(View& view, Dialogs& dialogs, Shell& shell, UiQueue& ui_queue,
                                 const Places& places, store::FileSystem& fs)
    : view_(view),
      dialogs_(dialogs),
      shell_(shell),
      ui_queue_(ui_queue),
      service_(places, fs),
      path_var_(std::string()),
      size_summer_(std::make_unique<store::SizeSummer>(
          [service = service_](const fs::path& folder, std::stop_token stop) {
              return service.totals(folder, std::move(stop));
          },
          [this](std::uint64_t generation, std::size_t index, const store::BackupTotals& totals) {
              post([this, generation, index, totals] { add_row(generation, index, totals); });
          })) {
    recover_cut_off_restore();  // before anything else reads the data folder
    warn_of_stopped_automatic_backups();
    if (const auto problem = service_.saved_location_problem()) {
        post([this, message = text::saved_location_unusable(places.location_file, *problem,
                                                            places.default_backup_root,
                                                            text::choose_with_set_location)] {
            dialogs_.show_error(text::error_title, message);
        });
    }
    path_var_.set(store::utf8(service_.backup_root()));
    progress_var_.bind([this](const int& value) { view_.show_progress(value); });
    status_var_.bind([this](const std::string& text) { view_.show_status(text); });
    path_var_.bind([this](const std::string& text) { view_.show_path(text); });

    // A backup root that cannot be made or read (a drive that is gone, a plain file in
    // the way, a read-only program folder) must not keep the window from opening: the
    // user is told, the list stays empty, and Set Location can pick another place. The
    // location file is left as it is.
    std::optional<std::string> failure;
    try {
        refresh_backup_list();
    } catch (...) {
        failure = text::describe_current_failure();
    }
    if (failure) {
        // Posted, so the box has the window behind it.
        post([this, message = text::cannot_use_root(service_.backup_root(), *failure)] {
            dialogs_.show_error(text::error_title, message);
        });
    }
}

void WindowPresenter::warn_of_stopped_automatic_backups() {
    if (const auto warning = service_.take_startup_warning(std::chrono::system_clock::now())) {
        post([this, title = warning->title, message = warning->text] {
            dialogs_.show_warning(title, message);
        });
    }
}

void WindowPresenter::recover_cut_off_restore() {
    std::vector<text::Notice> notices;
    try {
        notices = text::recovery_notices(service_.recover());
    } catch (...) {
        // Nothing was changed, and the user must hear of it: the data folder may be set
        // aside under another name.
        notices = {text::recovery_failed_notice(text::describe_current_failure())};
    }
    for (auto& notice : notices) {
        switch (notice.kind) {
            case text::Notice::Kind::status:
                status_var_.set(notice.text);
                break;
            case text::Notice::Kind::error:
                post([this, notice] { dialogs_.show_error(notice.title, notice.text); });
                break;
            case text::Notice::Kind::warning:
                post([this, notice] { dialogs_.show_warning(notice.title, notice.text); });
                break;
        }
    }
}

WindowPresenter::~WindowPresenter() {
    size_summer_.reset();
    if (contents_reader_.joinable()) {
        contents_reader_.request_stop();
        contents_reader_.join();
    }
    if (worker_.joinable()) {
        stop_->request_stop();
        worker_.join();
    }
    if (set_aside_removal_.joinable()) {
        // What is left of the old data folder, the next start removes.
        set_aside_removal_.request_stop();
        set_aside_removal_.join();
    }
    *alive_ = false;
}

void WindowPresenter::post(std::function<void()> operation) {
    ui_queue_.post([alive = alive_, operation = std::move(operation)] {
        if (*alive) {
            operation();
        }
    });
}

bool WindowPresenter::attempt(const std::function<void()>& step, const std::string& title,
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
