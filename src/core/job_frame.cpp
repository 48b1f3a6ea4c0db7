#include "core/buttons.h"
#include "core/dialogs.h"
#include "core/job_texts.h"
#include "core/view.h"
#include "store/disk_space.h"
#include "store/failure.h"
#include "store/folder_size.h"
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
    stop_state_ = StopState::open;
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
        post([this, title = texts.failure_title, sentence = texts.failure_sentence, description] {
            dialogs_.show_error(title, sentence + "\n\n" + description);
        });
    }
    set_busy(false);
    post([this] {
        if (close_when_idle_) {
            view_.close_window();
        }
    });
}

std::vector<store::SkippedFile> Larkspan::copy_tree(const fs::path& src, const fs::path& dst,
                                                    std::stop_token stop,
                                                    const std::optional<fs::path>& link_from) {
    // Every job sets 0 before it copies; each percentage after that is posted once.
    int shown = 0;
    store::CopyOptions options;
    options.stop = std::move(stop);
    options.flush = true;
    options.clear_destination = false;
    options.fault = seams_.write_fault;
    options.link_fault = seams_.link_fault;
    options.list_fault = seams_.list_fault;
    options.link_from = link_from;
    return store::copy_with_progress(
        src, dst,
        [this, &shown](int percent) {
            if (percent != shown) {
                shown = percent;
                set_progress(percent);
            }
        },
        [this](const std::string& text) { set_status(text); }, options);
}

void Larkspan::require_room(const fs::path& source, const fs::path& destination,
                            std::stop_token stop, const std::optional<fs::path>& link_from) const {
    fs::path existing = destination;
    std::error_code error;
    while (!fs::is_directory(existing, error) && existing.has_relative_path()) {
        existing = existing.parent_path();
    }
    const std::uintmax_t available =
        seams_.free_space ? seams_.free_space(existing) : store::free_space(existing);
    const std::optional<std::uintmax_t> whole = store::folder_size_bytes(source, stop);
    if (!whole) {
        throw store::Stopped();
    }
    // What will be linked is worked out only when the whole would not fit: it takes a
    // second look at every file.
    const std::uintmax_t needed =
        link_from && *whole > available ? store::size_to_copy(source, *link_from, stop) : *whole;
    store::require_room(needed, available, destination);
}

void Larkspan::step(std::string_view name) const {
    if (seams_.at_step) {
        seams_.at_step(name);
    }
}

void Larkspan::pass_point_of_no_return(const std::stop_token& stop) {
    StopState expected = StopState::open;
    if (stop.stop_requested() ||
        !stop_state_.compare_exchange_strong(expected, StopState::past_return)) {
        throw store::Stopped();
    }
}

bool Larkspan::may_close() {
    if (!is_busy) {
        return true;
    }
    if (close_when_idle_) {
        return false;  // already stopping; the window closes when the job has ended
    }
    if (job_kind_ == JobKind::delete_backup || stop_state_ == StopState::past_return) {
        // The user chose to delete it, and a deletion takes moments; a job past its point
        // of no return takes moments too: finished, then closed.
        close_when_idle_ = true;
        return false;
    }
    const bool stop = dialogs_.ask_yes_no(
        "Quit", job_kind_ == JobKind::backup
                    ? "A backup is still running.\n\nStop it and quit? The unfinished "
                      "backup folder will be removed."
                    : "A restore is still running.\n\nStop it and quit? The Chrome User "
                      "Data folder will be left as it was.");
    if (!stop) {
        return false;
    }
    if (!is_busy) {
        return true;  // the job ended while the question was open
    }
    StopState expected = StopState::open;
    if (!stop_state_.compare_exchange_strong(expected, StopState::stopping)) {
        // It passed its point of no return while the question was open: what the
        // question promised can no longer be kept, so the user is told.
        dialogs_.show_warning(
            "Quit", job_kind_ == JobKind::backup
                        ? "The backup was already complete, so it was kept.\n\nThe window "
                          "closes when it is done."
                        : "The restore was already putting the backup in place, so it could "
                          "not be stopped.\n\nThe window closes when it is done.");
        if (!is_busy) {
            return true;
        }
        close_when_idle_ = true;
        return false;
    }
    close_when_idle_ = true;
    worker_.request_stop();
    set_status("Stopping...");
    return false;
}

}  // namespace larkspan
