#include <condition_variable>
#include <mutex>

#include "core/dialogs.h"
#include "core/shell.h"
#include "core/view.h"
#include "core/window_presenter.h"
#include "store/fault/stopped.h"

namespace larkspan {

namespace fs = std::filesystem;

// What an operation reports, turned into the window's progress bar and status line:
// each percentage posted once, the copy's count every 50th file.
class WindowPresenter::JobProgress final : public ProgressSink {
  public:
    JobProgress(WindowPresenter& app, const BrowserKind& browser) : app_(app), browser_(browser) {}

    void stage(Stage stage) override {
        checking_ = stage == Stage::checking || stage == Stage::checking_newest;
        app_.set_status(text::stage(stage, browser_));
    }

    void copied(const store::CopyProgress& progress) override {
        const int percent = text::percent(progress);
        // Every job sets 0 before it copies; each percentage after that is posted once.
        if (percent != shown_) {
            shown_ = percent;
            app_.set_progress(percent);
        }
        if (text::copied_changes(progress)) {
            app_.set_status((checking_ ? text::checked : text::copied)(progress.files_done,
                                                                       progress.files_total));
        }
    }

  private:
    WindowPresenter& app_;
    const BrowserKind& browser_;
    int shown_ = 0;
    bool checking_ = false;  // the files counted are checked, not copied
};

void WindowPresenter::set_busy(bool busy) {
    busy_ = busy;
    post([this, busy] { view_.set_buttons_enabled(!busy); });
}

void WindowPresenter::set_status(const std::string& text) {
    post([this, text] { status_var_.set(text); });
}

void WindowPresenter::set_progress(int value) {
    post([this, value] { progress_var_.set(value); });
}

void WindowPresenter::start_job(JobKind kind, std::function<void(const Job& job)> body) {
    // Raised here, before the worker exists, so no second job or command slips in
    // between the click and the job's first step.
    set_busy(true);
    post([this] { view_.job_started(); });
    if (worker_.joinable()) {
        worker_.join();  // the last job has cleared its flag; only its return is left
    }
    job_kind_ = kind;
    stop_ = std::make_shared<StopSwitch>();
    try {
        worker_ = std::jthread([this, body = std::move(body), stop = stop_,
                                browser = std::shared_ptr<Browser>(shell_.browser(chosen_)),
                                kind = chosen_.browser, reopen = settings_.reopen_browser] {
            JobProgress progress(*this, *kind);
            body(Job{progress, *stop, *browser, reopen});
        });
    } catch (...) {
        // No thread to be had: nothing was touched, so say so and stand down.
        const std::string description = text::describe_current_failure(chosen_.browser);
        set_busy(false);
        post([this] { view_.job_ended(true); });
        dialogs_.show_error(text::error_title,
                            std::string(text::cannot_start_job) + "\n\n" + description);
    }
}

void WindowPresenter::run_job(const text::JobTexts& texts, const std::function<void()>& steps) {
    bool failed = false;
    try {
        steps();
    } catch (const store::Stopped&) {
        set_progress(0);
        set_status(texts.stopped_status);  // the user asked for it: no failure
    } catch (...) {
        const std::string description = text::describe_current_failure(&service_.browser());
        set_progress(0);
        set_status(texts.failure_status);
        failed = true;
        // Before the box, so the failure shows beyond the window while the box is open.
        post([this] { view_.job_ended(true); });
        post([this, title = std::string(texts.failure_title),
              sentence = std::string(texts.failure_sentence),
              description] { dialogs_.show_error(title, sentence + "\n\n" + description); });
    }
    set_busy(false);
    if (!failed) {
        post([this] { view_.job_ended(false); });
    }
    post([this] {
        if (close_when_idle_) {
            view_.close_window();
        }
    });
}

bool WindowPresenter::ask_from_job(const Job& job, const std::string& title,
                                   const std::string& question) {
    struct Answer {
        std::mutex mutex;
        std::condition_variable given;
        std::optional<bool> yes;
    };
    const auto answer = std::make_shared<Answer>();
    const auto give = [answer](bool yes) {
        {
            const std::lock_guard lock(answer->mutex);
            if (!answer->yes) {
                answer->yes = yes;
            }
        }
        answer->given.notify_all();
    };
    // A stop (the window closed, or going) is a no; so is a question that cannot be asked.
    const std::stop_callback on_stop(job.stop.token(), [give] { give(false); });
    post([this, give, title, question] {
        if (close_when_idle_) {
            give(false);  // the user asked to stop and close: nothing more is asked
            return;
        }
        try {
            give(dialogs_.ask_yes_no(title, question));
        } catch (...) {
            give(false);
            throw;
        }
    });
    std::unique_lock lock(answer->mutex);
    answer->given.wait(lock, [&answer] { return answer->yes.has_value(); });
    return *answer->yes;
}

bool WindowPresenter::may_close() {
    if (!busy_) {
        return true;
    }
    if (close_when_idle_) {
        return false;  // already stopping; the window closes when the job has ended
    }
    if (job_kind_ == JobKind::delete_backup || job_kind_ == JobKind::schedule) {
        // The user chose to delete it, and a deletion takes moments: finished, then closed.
        close_when_idle_ = true;
        return false;
    }
    const bool backing_up = job_kind_ == JobKind::backup;
    // The job stays short of its point of no return while the question is open, so
    // whatever the answer, what the question says still holds.
    const std::shared_ptr<StopSwitch> stop = stop_;
    const StopSwitch::Hold held = stop->hold();
    if (!held) {
        // Past it already: it takes moments, so it is finished and the window closes after
        // it, with nothing left to ask.
        close_when_idle_ = true;
        return false;
    }
    if (!dialogs_.ask_yes_no(text::quit_title,
                             backing_up ? std::string(text::quit_during_backup)
                                        : text::quit_during_restore(service_.browser()))) {
        return false;  // the hold ends here and the job goes on
    }
    if (!busy_) {
        return true;  // the job ended while the question was open
    }
    stop->request_stop();  // still short of its point of no return: it stops
    close_when_idle_ = true;
    set_status(text::stopping);
    return false;
}

}  // namespace larkspan
