#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/view.h"
#include "core/window_presenter.h"

namespace larkspan::test {

// The window as the core sees it, recorded: whether the buttons can be pressed, what the
// progress bar, the status line, the path field and the list show, and the selection a
// test sets.
class FakeView final : public View {
  public:
    void set_buttons_enabled(bool enabled) override { enabled_ = enabled; }
    void show_progress(int percent) override;
    void show_status(const std::string& text) override { status = text; }
    void show_path(const std::string& text) override { path = text; }
    void clear_list() override;
    void append_row(const std::string& text) override { rows.push_back(text); }
    std::optional<std::size_t> selected_row() const override { return selected; }
    void show_title(const std::string& text) override { title = text; }
    void show_browsers(const std::vector<std::string>& names, std::size_t chosen) override {
        browsers = names;
        chosen_browser = chosen;
    }
    void show_settings(bool leave_out, bool reopen) override {
        leave_out_caches = leave_out;
        reopen_browser = reopen;
    }
    void show_automatic(const AutomaticRow& row) override { automatic = row; }
    void show_backup_contents(const std::string& text) override { contents = text; }
    void close_window() override { request_close(); }
    void job_started() override { job_signals.push_back("started"); }
    void job_ended(bool failed) override { job_signals.push_back(failed ? "failed" : "ended"); }

    // What the user does. A click on a disabled button does nothing, as in a real window.
    void click(WindowPresenter& app, Button button);
    // Closes the window if `may_close` (the core's) agrees; true when it closed.
    bool request_close();
    // Whether the buttons are all enabled (true) or all disabled (false).
    bool all_enabled(bool state) const { return enabled_ == state; }

    std::function<bool()> may_close;
    bool open = true;
    int progress = -1;
    std::string status;
    std::string path;
    std::string title;
    std::vector<std::string> browsers;
    std::size_t chosen_browser = 0;
    bool leave_out_caches = false;
    bool reopen_browser = false;
    AutomaticRow automatic;
    std::vector<std::string> rows;
    std::optional<std::size_t> selected;
    std::string contents;  // the panel below the list
    // Every progress value shown, in order.
    std::vector<int> progress_shown;
    // Every start and end of a job, in order: "started", then "ended" or "failed".
    std::vector<std::string> job_signals;

  private:
    bool enabled_ = true;
};

}  // namespace larkspan::test
