#include <QPushButton>
#include <QWidget>
#include <chrono>
#include <future>

#include "jobs/job_texts.h"
#include "jobs/ui_queue.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/path_text.h"
#include "store/failure.h"
#include "store/tree_copy.h"
#include "window/larkspan.h"

namespace larkspan {

namespace fs = std::filesystem;

void Larkspan::post(std::function<void()> operation) {
    ui_queue_->post(std::move(operation));
}

void Larkspan::set_busy(bool busy) {
    is_busy = busy;
    post([this, busy] {
        for (QPushButton* button : buttons()) {
            button->setEnabled(!busy);
        }
    });
}

void Larkspan::set_status(const QString& text) {
    post([this, text] { status_var.set(text); });
}

void Larkspan::set_progress(int value) {
    post([this, value] { progress_var.set(value); });
}

void Larkspan::start_job(JobKind kind, std::function<void()> body) {
    // Raised here, before the worker exists, so no second job or command slips in
    // between the click and the job's first step.
    set_busy(true);
    if (worker_.joinable()) {
        worker_.join();  // the last job has cleared its flag; only its return is left
    }
    stop_requested_ = false;
    job_kind_ = kind;
    try {
        worker_ = std::thread(std::move(body));
    } catch (...) {
        // No thread to be had: nothing was touched, so say so and stand down.
        const QString description = from_utf8(store::describe_current_failure());
        set_busy(false);
        dialogs_.show_error(QStringLiteral("Error"),
                            QStringLiteral("Could not start the job.\n\n") + description);
    }
}

void Larkspan::run_job(const JobTexts& texts, const std::function<void()>& steps) {
    try {
        steps();
    } catch (const JobStopped&) {
        set_progress(0);
        set_status(texts.stopped_status);
    } catch (...) {
        const QString description = from_utf8(store::describe_current_failure());
        set_progress(0);
        set_status(texts.failure_status);
        post([this, title = texts.failure_title, description] {
            dialogs_.show_error(title, QStringLiteral("An error occurred.\n\n") + description);
        });
    }
    set_busy(false);
    post([this] {
        if (close_when_idle_) {
            root.close();
        }
    });
}

void Larkspan::throw_if_stopped() const {
    if (stop_requested_) {
        throw JobStopped();
    }
}

void Larkspan::copy_tree(const fs::path& src, const fs::path& dst) {
    store::copy_with_progress(
        src, dst,
        [this](int percent) {
            throw_if_stopped();  // a stop takes effect at the next file
            set_progress(percent);
        },
        [this](const std::string& text) { set_status(from_utf8(text)); });
}

void Larkspan::refresh_and_wait() {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> redrawn = done->get_future();
    post([this, done] {
        try {
            refresh_backup_list();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    while (redrawn.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        throw_if_stopped();  // the window is going away: do not wait on it
    }
    redrawn.get();
}

bool Larkspan::may_close() {
    if (!is_busy) {
        return true;
    }
    if (close_when_idle_) {
        return false;  // already stopping; the window closes when the job has ended
    }
    const bool stop = dialogs_.ask_yes_no(
        QStringLiteral("Quit"),
        job_kind_ == JobKind::backup
            ? QStringLiteral("A backup is still running.\n\nStop it and quit? The unfinished "
                             "backup folder will be removed.")
            : QStringLiteral("A restore is still running.\n\nStop it and quit? The Chrome User "
                             "Data folder will be left incomplete until you restore again."));
    if (!stop) {
        return false;
    }
    if (!is_busy) {
        return true;  // the job ended while the question was open
    }
    close_when_idle_ = true;
    stop_requested_ = true;
    set_status(QStringLiteral("Stopping..."));
    return false;
}

}  // namespace larkspan
