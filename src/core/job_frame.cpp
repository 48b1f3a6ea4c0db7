#include "core/buttons.h"
#include "core/dialogs.h"
#include "core/job_texts.h"
#include "core/view.h"
#include "store/failure.h"
#include "store/stopped.h"
#include "store/tree_copy.h"

namespace larkspan {

namespace fs = std::filesystem;

void Larkspan::set_busy(bool busy) {
    is_busy = busy;
    post([this, busy] {
        for (const auto& design : BUTTONS) {
            view_.set_button_enabled(design.button, !busy);
        }
    });
}

void Larkspan::set_status(const std::string& text) {
    post([this, text] { status_var.set(text); });
}

void Larkspan::set_progress(int value) {
    post([this, value] { progress_var.set(value); });
}

void Larkspan::start_job(JobKind kind, std::function<void(std::stop_token)> body) {
    // Raised here, before the worker exists, so no second job or command slips in
    // between the click and the job's first step.
    set_busy(true);
    if (worker_.joinable()) {
        worker_.join();  // the last job has cleared its flag; only its return is left
    }
    job_kind_ = kind;
    try {
        worker_ = std::jthread(std::move(body));
    } catch (...) {
        // No thread to be had: nothing was touched, so say so and stand down.
        const std::string description = store::describe_current_failure();
        set_busy(false);
        dialogs_.show_error("Error", "Could not start the job.\n\n" + description);
    }
}

void Larkspan::run_job(const JobTexts& texts, const std::function<void()>& steps) {
    try {
        steps();
    } catch (const store::Stopped&) {
        set_progress(0);
        set_status(texts.stopped_status);
    } catch (...) {
        const std::string description = store::describe_current_failure();
        set_progress(0);
        set_status(texts.failure_status);
        post([this, title = texts.failure_title, description] {
            dialogs_.show_error(title, "An error occurred.\n\n" + description);
        });
    }
    set_busy(false);
    post([this] {
        if (close_when_idle_) {
            view_.close_window();
        }
    });
}

void Larkspan::copy_tree(const fs::path& src, const fs::path& dst, std::stop_token stop) {
    // Every job sets 0 before it copies; each percentage after that is posted once.
    int shown = 0;
    store::copy_with_progress(
        src, dst,
        [this, &shown](int percent) {
            if (percent != shown) {
                shown = percent;
                set_progress(percent);
            }
        },
        [this](const std::string& text) { set_status(text); }, std::move(stop));
}

bool Larkspan::may_close() {
    if (!is_busy) {
        return true;
    }
    if (close_when_idle_) {
        return false;  // already stopping; the window closes when the job has ended
    }
    const bool stop = dialogs_.ask_yes_no(
        "Quit", job_kind_ == JobKind::backup
                    ? "A backup is still running.\n\nStop it and quit? The unfinished "
                      "backup folder will be removed."
                    : "A restore is still running.\n\nStop it and quit? The Chrome User "
                      "Data folder will be left incomplete until you restore again.");
    if (!stop) {
        return false;
    }
    if (!is_busy) {
        return true;  // the job ended while the question was open
    }
    close_when_idle_ = true;
    worker_.request_stop();
    set_status("Stopping...");
    return false;
}

}  // namespace larkspan
