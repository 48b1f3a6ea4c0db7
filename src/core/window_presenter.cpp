#include "core/window_presenter.h"

#include <variant>

#include "core/automatic_row.h"
#include "core/dialogs.h"
#include "core/startup_warning.h"
#include "core/ui_queue.h"
#include "core/view.h"
#include "store/backup/totals_thread.h"
#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// The browser the window starts on: the one a command without --browser takes, or where
// several are found and none was chosen yet, the first of them (the choice is in sight).
FoundBrowser first_choice(const Machine& machine, const Settings& settings) {
    auto chosen = choose_browser(machine, std::nullopt, settings.browser);
    if (auto* found = std::get_if<FoundBrowser>(&chosen)) {
        return *found;
    }
    return machine.browsers.front();
}

}  // namespace

WindowPresenter::WindowPresenter(View& view, Dialogs& dialogs, Shell& shell, UiQueue& ui_queue,
                                 Machine machine, store::FileSystem& fs)
    : view_(view),
      dialogs_(dialogs),
      shell_(shell),
      ui_queue_(ui_queue),
      machine_(std::move(machine)),
      fs_(fs),
      settings_(load_settings(fs, machine_.settings_file)),
      chosen_(first_choice(machine_, settings_)),
      service_(machine_.places(*chosen_.browser, chosen_.data_folder), fs),
      path_var_(std::string()),
      totals_(std::make_unique<store::TotalsThread>(
          [service = service_](const fs::path& folder, std::stop_token stop) {
              return service.totals(folder, std::move(stop));
          },
          [this](std::uint64_t generation, std::size_t index, const store::BackupTotals& totals) {
              post([this, generation, index, totals] { add_row(generation, index, totals); });
          })) {
    progress_var_.bind([this](const int& value) { view_.show_progress(value); });
    status_var_.bind([this](const std::string& text) { view_.show_status(text); });
    path_var_.bind([this](const std::string& text) { view_.show_path(text); });
    show_choices();
    open_browser();
}

void WindowPresenter::show_choices() {
    std::vector<std::string> names;
    std::size_t chosen = 0;
    for (std::size_t i = 0; i < machine_.browsers.size(); ++i) {
        if (machine_.browsers[i].browser == chosen_.browser) {
            chosen = i;
        }
        names.emplace_back(machine_.browsers[i].browser->name);
    }
    view_.show_browsers(names, chosen);
    view_.show_settings(settings_.leave_out_caches, settings_.reopen_browser);
}

void WindowPresenter::show_automatic() {
    std::vector<store::RunRecord> runs;
    try {
        runs = service_.runs(warning_runs_needed);
    } catch (...) {
        // A log that cannot be read leaves the row with what was turned on alone.
    }
    view_.show_automatic(
        automatic_row(service_.schedule(), runs, std::chrono::system_clock::now()));
}

void WindowPresenter::choose_automatic(std::size_t index) {
    if (busy_) {
        return;
    }
    const std::optional<ScheduleInterval> interval = chosen_interval(index);
    const std::optional<ScheduleRecord> standing = service_.schedule();
    // Hourly is the command line's alone: the window shows it, but never turns it on.
    if (interval == ScheduleInterval::hourly ||
        (interval ? standing && standing->settings.interval == *interval : !standing)) {
        return;
    }
    set_busy(true);
    status_var_.set(text::changing_automatic);
    if (worker_.joinable()) {
        worker_.join();
    }
    job_kind_ = JobKind::schedule;
    const auto change = [this, interval, service = service_,
                         make = machine_.scheduler]() -> std::optional<std::string> {
        try {
            if (!make) {
                throw ScheduleError("automatic backups cannot be set up here");
            }
            const std::unique_ptr<Scheduler> scheduler = make(service.browser());
            if (interval) {
                // The keep rules the schedule stands with stay; a first schedule gets the
                // window's own, so that turning backups on never fills the disk unasked.
                const std::optional<ScheduleRecord> standing = service.schedule();
                ScheduleSettings settings;
                settings.interval = *interval;
                settings.keep = standing && standing->settings.keep.any() ? standing->settings.keep
                                                                          : window_keep_rules;
                service.turn_on_schedule(*scheduler, settings);
            } else {
                service.turn_off_schedule(*scheduler);
            }
            return std::nullopt;
        } catch (...) {
            return text::describe_current_failure(&service.browser());
        }
    };
    const auto finish = [this](const std::optional<std::string>& failure) {
        set_busy(false);
        post([this, failure] {
            status_var_.set(text::ready);
            show_automatic();
            if (failure) {
                dialogs_.show_error(text::error_title,
                                    std::string(text::cannot_change_automatic) + "\n\n" + *failure);
            }
            if (close_when_idle_) {
                view_.close_window();
            }
        });
    };
    try {
        worker_ = std::jthread([change, finish] { finish(change()); });
    } catch (...) {
        finish(text::describe_current_failure(chosen_.browser));
    }
}

void WindowPresenter::open_browser() {
    // In a fresh home the settings folder may not be there yet: a place the user picks must
    // be saved even on a first run.
    service_.places().make_settings_folder(fs_);
    recover_cut_off_restore();  // before anything else reads the data folder
    warn_of_stopped_automatic_backups();
    if (const auto problem = service_.saved_location_problem()) {
        const Places& places = service_.places();
        post([this, message = text::saved_location_unusable(places.location_file, *problem,
                                                            places.default_backup_root,
                                                            text::choose_with_set_location)] {
            dialogs_.show_error(text::error_title, message);
        });
    }
    view_.show_title(text::window_title(service_.browser()));
    show_automatic();
    path_var_.set(store::utf8(service_.backup_root()));

    // A backup root that cannot be made or read (a drive that is gone, a plain file in
    // the way, a read-only program folder) must not keep the window from opening: the
    // user is told, the list stays empty, and Set Location can pick another place. The
    // location file is left as it is.
    std::optional<std::string> failure;
    try {
        refresh_backup_list();
    } catch (...) {
        failure = text::describe_current_failure(&service_.browser());
    }
    if (failure) {
        // Posted, so the box has the window behind it.
        post([this, message = text::cannot_use_root(service_.backup_root(), *failure)] {
            dialogs_.show_error(text::error_title, message);
        });
    }
}

void WindowPresenter::choose_browser(std::size_t index) {
    if (busy_ || index >= machine_.browsers.size() ||
        machine_.browsers[index].browser == chosen_.browser) {
        return;
    }
    chosen_ = machine_.browsers[index];
    service_ = BackupService(machine_.places(*chosen_.browser, chosen_.data_folder), fs_);
    settings_.browser = std::string(chosen_.browser->id);
    save_settings();
    status_var_.set(text::ready);
    show_choices();
    open_browser();
}

void WindowPresenter::set_leave_out_caches(bool leave_out) {
    if (busy_ || settings_.leave_out_caches == leave_out) {
        return;
    }
    settings_.leave_out_caches = leave_out;
    save_settings();
}

void WindowPresenter::set_reopen_browser(bool reopen) {
    if (busy_ || settings_.reopen_browser == reopen) {
        return;
    }
    settings_.reopen_browser = reopen;
    save_settings();
}

void WindowPresenter::save_settings() {
    if (machine_.settings_file.empty()) {
        return;
    }
    attempt([this] { larkspan::save_settings(fs_, machine_.settings_file, settings_); },
            text::error_title, text::cannot_save_settings);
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
        notices = text::recovery_notices(service_.recover(), service_.browser());
    } catch (...) {
        // Nothing was changed, and the user must hear of it: the data folder may be set
        // aside under another name.
        notices = {text::recovery_failed_notice(text::describe_current_failure(&service_.browser()),
                                                service_.cut_off_restore_left(),
                                                service_.browser())};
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
    totals_.reset();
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
        dialogs_.show_error(
            title, sentence + "\n\n" + text::describe_current_failure(&service_.browser()));
        return false;
    }
}

}  // namespace larkspan
