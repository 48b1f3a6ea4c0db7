#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace larkspan {

// The row of automatic backups as the window shows it.
struct AutomaticRow {
    // The entries of the choice: Off, Daily, Weekly, and Hourly only while the schedule is
    // hourly (set from the command line); a choice goes to WindowPresenter::choose_automatic
    // by its index.
    std::vector<std::string> choices;
    std::size_t chosen = 0;
    std::string state;     // beside the choice: how the last runs went
    bool failing = false;  // the state in the warning colour
    std::string keep;      // the line of the keep rules; empty while off
};

// The window's eight commands, one button each (Larkspan::run gives each its command; how
// and where each button stands is the windows' look): seven above the list, and the one of
// the panel below it, for the selected backup.
enum class Button {
    backup,
    restore_selected,
    restore_latest,
    delete_selected,
    open_backup,
    set_location,
    reset_location,
    export_bookmarks,
};

// What the core shows and reads in the window. Implemented by each window toolkit and by
// the tests' stand-in. Every call comes on the UI thread. Texts are UTF-8.
class View {
  public:
    virtual ~View() = default;

    // Whether the buttons, the choice of browser and the settings can be used: all of them or
    // none (while a job runs).
    virtual void set_buttons_enabled(bool enabled) = 0;
    // 0 to 100; the core passes larger values through, the view shows them full.
    virtual void show_progress(int percent) = 0;
    virtual void show_status(const std::string& text) = 0;
    virtual void show_path(const std::string& text) = 0;
    virtual void clear_list() = 0;
    virtual void append_row(const std::string& text) = 0;
    // The selected row, counted from 0, or nothing. Whenever it changes, the window tells
    // the core (WindowPresenter::selection_changed).
    virtual std::optional<std::size_t> selected_row() const = 0;
    // The window's title (text::window_title).
    virtual void show_title(const std::string& title) = 0;
    // The browsers to choose from, by name, and which is chosen: the choice stands above the
    // backup folder only with two or more; with one, none is shown. A choice the user makes
    // goes to WindowPresenter::choose_browser.
    virtual void show_browsers(const std::vector<std::string>& names, std::size_t chosen) = 0;
    // The two settings, ticked or not; a change goes to WindowPresenter::set_leave_out_caches
    // and set_reopen_browser.
    virtual void show_settings(bool leave_out_caches, bool reopen_browser) = 0;
    // The row of automatic backups, shown afresh whenever it changes.
    virtual void show_automatic(const AutomaticRow& row) = 0;
    // What the panel below the list says of the selected backup: a few lines.
    virtual void show_backup_contents(const std::string& text) = 0;
    // Closes the window as the user would, which asks the core first (Larkspan::may_close).
    virtual void close_window() = 0;

    // A job (a backup, a restore or a deletion) has started; its progress follows through
    // show_progress until job_ended. The view may show it beyond the window too (the
    // taskbar button).
    virtual void job_started() = 0;
    // The job has ended: `failed` when a failure ended it (a stop the user asked for is
    // no failure). Once for each job_started. A window that is not in front asks for the
    // user's attention.
    virtual void job_ended(bool failed) = 0;
};

}  // namespace larkspan
