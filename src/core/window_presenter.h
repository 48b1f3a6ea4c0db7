#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/backup_service.h"
#include "core/bound_value.h"
#include "core/keep_policy.h"
#include "core/machine.h"
#include "core/places.h"
#include "core/settings.h"
#include "core/stop_switch.h"
#include "core/texts.h"
#include "store/backup/catalogue.h"
#include "store/fs/native_file_system.h"

namespace larkspan {

enum class Button;
class Dialogs;
class Shell;
class UiQueue;
class View;
namespace store {
class TotalsThread;
}

// What the window shows and does, without its toolkit: one member operation per button and
// per setting, the jobs on a worker thread, and the values the window shows. Everything it
// does to the disk it asks of the backup service; it shows everything through `view`, asks
// through `dialogs`, reaches the system through `shell`, and hands work to the UI thread
// through `ui_queue`; each of them must outlive it. Everything runs on the UI thread except
// the job bodies, which run on one worker thread at a time and reach the view only by
// posting.
// The keep rules automatic backups turned on from the window start with: a week of days,
// a month of weeks, a year of months.
inline constexpr KeepRules window_keep_rules{.daily = 7, .weekly = 4, .monthly = 12};

class WindowPresenter {
  public:
    // Works on the browser of `machine` chosen last (choose_browser; the first found where
    // several are and none was chosen), with the settings of the machine's settings file.
    // First brings a restore that was cut off to its end, then shows the starting values,
    // makes sure the backup root exists and fills the list. A backup root that cannot be
    // used is said in an error box, posted so the window is up behind it. Every call to the
    // disk goes through `fs`.
    WindowPresenter(View& view, Dialogs& dialogs, Shell& shell, UiQueue& ui_queue, Machine machine,
                    store::FileSystem& fs = store::native_file_system());
    // Stops a running job at its next file and waits for it, so no worker outlives us.
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // Button commands.
    void backup();
    void restore_selected();
    void restore_latest();
    void delete_selected();
    void open_backup_folder();
    void set_backup_location();
    void reset_backup_location();
    // Writes the bookmarks of the selected backup (of a profile the user chooses, where it
    // holds several) into a file the user picks, to import into the browser.
    void export_bookmarks();
    // The command of `button`, as a click on it gives it.
    void run(Button button);

    // Settings. The browser shown `index`th in the choice (View::show_browsers) becomes the
    // one the window works on, remembered for the next start and for commands without
    // --browser; whether a backup leaves the caches out, and whether a browser a job ended is
    // started again, likewise remembered. Refused while a job runs. A choice that cannot be
    // saved is said in an error box and holds for this run only.
    void choose_browser(std::size_t index);
    void set_leave_out_caches(bool leave_out);
    void set_reopen_browser(bool reopen);
    // The entry `index` of the choice of automatic backups (View::show_automatic): Off turns
    // them off, Daily and Weekly on with the command line's default keep rules, through the
    // machine's scheduler on the worker thread. A failure is said in an error box; either
    // way the row then shows what stands. Refused while a job runs.
    void choose_automatic(std::size_t index);
    // Shows the row of automatic backups as they stand now.
    void show_automatic();

    // Asked when the user closes the window: true when it may close now. While a backup or
    // a restore runs it asks whether to stop it; on yes the job is stopped and the window
    // is closed (through the view) once the job has ended. A deletion, or a change of the
    // automatic backups, is finished first.
    bool may_close();

    // Clears the list and lists the backup root at once (throwing when it cannot be used,
    // created or listed); the rows then appear one by one, in catalogue order, as a thread
    // of their own sums the sizes. A redraw supersedes one still in progress.
    void refresh_backup_list();
    // Whether every row of the last redraw is in the list.
    bool list_complete() const;
    // The backup whose name the selected row shows, if it still exists; otherwise nothing,
    // and the list is redrawn. Throws when the backup root cannot be read.
    std::optional<store::Backup> get_selected_backup();
    // The newest backup, if any. Throws when the backup root cannot be read.
    std::optional<store::Backup> get_latest_backup() const;
    // The window's selection changed: the panel below the list is filled for the backup now
    // selected, read on a thread of its own (posted when it is there; a newer selection's
    // reading supersedes it).
    void selection_changed();

    // Job frame. Callable from any thread; the visible change is always posted to the UI
    // thread and runs in the order posted. set_busy changes the flag at once.
    void set_busy(bool busy);
    void set_status(const std::string& text);
    void set_progress(int value);

    // What the window shows now; UI thread.
    bool busy() const { return busy_; }
    const BrowserKind& browser() const { return service_.browser(); }
    const Settings& settings() const { return settings_; }
    const std::filesystem::path& data_folder() const { return service_.data_folder(); }
    const std::filesystem::path& backup_root() const { return service_.backup_root(); }
    const std::string& status() const { return status_var_.get(); }
    int progress() const { return progress_var_.get(); }
    const std::string& shown_path() const { return path_var_.get(); }

  private:
    enum class JobKind { backup, restore, delete_backup, schedule };
    class JobProgress;

    // As refresh_backup_list, for `folders`: the catalogue of the backup root, read just now.
    void show_backups(std::vector<store::Backup> folders);
    // Says, once the window is up, how a restore that was cut off was brought to its end.
    void recover_cut_off_restore();
    // Says, once the window is up and once per failure, that automatic backups are on but
    // the last run failed, or none has succeeded for a long while.
    void warn_of_stopped_automatic_backups();
    // Starts on the browser of service_: its cut-off restore, warnings, title, path and list.
    void open_browser();
    // Shows the settings and the choice of browsers.
    void show_choices();
    // Saves settings_; a failure is said in a box.
    void save_settings();

    // Posts `operation`, which is dropped if this object is gone by the time it would run.
    void post(std::function<void()> operation);
    // Posts a redraw of the list after a job changed the backups; a failure says so in a box.
    void post_list_refresh();
    // Appends the row for entry `index` of redraw `generation`, once its size is known.
    void add_row(std::uint64_t generation, std::size_t index, const store::BackupTotals& totals);

    // Job frame internals: `body` runs on the worker with what an operation is given.
    void start_job(JobKind kind, std::function<void(const Job& job)> body);
    // Runs `steps` on the worker; a failure or a stop is said as `texts` words it.
    void run_job(const text::JobTexts& texts, const std::function<void()>& steps);
    // Asks `question` on the UI thread from the worker, and waits for the answer; a stop
    // of `job` ends the wait as a no.
    bool ask_from_job(const Job& job, const std::string& title, const std::string& question);

    void run_backup(const BackupService& service, const BackupOptions& options, const Job& job);
    // `profile`: a restore of that profile folder alone, which the window names `label`.
    struct ProfileChoice {
        std::string folder;
        std::string label;
    };
    void run_restore(const BackupService& service, const store::Backup& backup,
                     const std::optional<ProfileChoice>& profile, const Job& job);
    void start_restore(const store::Backup& backup,
                       const std::optional<ProfileChoice>& profile = std::nullopt);
    // What the user chose to restore of `backup`: the whole data folder (nothing), one
    // profile; false when they cancelled.
    bool choose_what_to_restore(const store::Backup& backup, std::optional<ProfileChoice>& chosen);
    // Removes the data folder from before a restore on a thread of its own, once the restore
    // was reported complete; a leftover is said in a box.
    void remove_in_background(const BackupService& service,
                              std::unique_ptr<store::SetAsideDataFolder> previous);
    void run_delete(const BackupService& service, const store::Backup& backup, const Job& job);
    // Runs a command's backup look-up: a failure shows an error box, finding nothing the
    // warning `none`; both return nothing.
    std::optional<store::Backup> find_backup(
        const std::function<std::optional<store::Backup>()>& look_up, const text::Box& none);

    // Runs `step` inside a catch-all; a failure shows an error box with `title` and
    // `sentence`, a blank line and the failure's description. False on failure.
    bool attempt(const std::function<void()>& step, const std::string& title,
                 const std::string& sentence);
    // Takes the backup root `moved` to (BackupService::moved_to), says `status`.
    void change_backup_root(BackupService::Moved moved, const std::string& status);

    View& view_;
    Dialogs& dialogs_;
    Shell& shell_;
    UiQueue& ui_queue_;
    const Machine machine_;
    store::FileSystem& fs_;
    Settings settings_;
    // The browser the window works on. Changed only on the UI thread while no job runs.
    FoundBrowser chosen_;
    // Changed only on the UI thread while no job runs; a job works on its own copy.
    BackupService service_;
    std::atomic<bool> busy_{false};

    // The values the window shows; UI thread only.
    BoundValue<int> progress_var_{0};
    BoundValue<std::string> status_var_{text::ready};
    BoundValue<std::string> path_var_;

    // Cleared when this object goes; operations still queued then see it and do nothing.
    const std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    JobKind job_kind_ = JobKind::backup;
    // Whether a close may still stop the running job.
    std::shared_ptr<StopSwitch> stop_ = std::make_shared<StopSwitch>();
    bool close_when_idle_ = false;
    // The catalogue of the last redraw, by row; its first shown_rows_ rows are in the
    // list, the rest wait for their sizes. What a selected row stands for.
    std::vector<std::filesystem::path> listed_names_;
    std::size_t shown_rows_ = 0;
    std::uint64_t list_generation_ = 0;
    std::unique_ptr<store::TotalsThread> totals_;
    // Which reading of the panel's contents is the last one asked for.
    std::uint64_t contents_request_ = 0;
    // Removes the data folder from before the last restore; stopped when this object goes
    // (the next start removes the rest). Touched by jobs only, which run one at a time.
    std::jthread set_aside_removal_;
    // Reads what the selected backup holds, for the panel.
    std::jthread contents_reader_;
    std::jthread worker_;  // last: a running job uses everything above
};

}  // namespace larkspan
