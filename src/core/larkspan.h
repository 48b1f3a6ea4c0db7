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

#include "core/bound_value.h"
#include "core/operations.h"
#include "core/places.h"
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

// The program without its toolkit: its state, one member operation per button, and the
// jobs. It shows everything through `view`, asks through `dialogs`, reaches the system
// through `shell`, and hands work to the UI thread through `ui_queue`; each of them must
// outlive it. Everything runs on the UI thread except the job bodies, which run on one
// worker thread at a time and reach the view only by posting.
class Larkspan {
  public:
    // First brings a restore that was cut off to its end, then shows the starting values,
    // makes sure the backup root exists and fills the list. A backup root that cannot be
    // used is said in an error box, posted so the window is up behind it. Every call to the
    // disk goes through `fs`.
    Larkspan(View& view, Dialogs& dialogs, Shell& shell, UiQueue& ui_queue, const Places& places,
             store::FileSystem& fs = store::native_file_system());
    // Stops a running job at its next file and waits for it, so no worker outlives us.
    ~Larkspan();
    Larkspan(const Larkspan&) = delete;
    Larkspan& operator=(const Larkspan&) = delete;

    // Button commands.
    void backup();
    void restore_selected();
    void restore_latest();
    void delete_selected();
    void open_backup_folder();
    void set_backup_location();
    void reset_backup_location();
    // The command of `button`, as a click on it gives it.
    void run(Button button);

    // Asked when the user closes the window: true when it may close now. While a backup or
    // a restore runs it asks whether to stop it, and the job waits short of its point of no
    // return until the answer; on yes the job is stopped and the window is closed (through
    // the view) once the job has ended. A job past that point, and a deletion, are finished
    // first (the job with a box that says so).
    bool may_close();

    // The saved backup root (the location file).
    std::filesystem::path load_backup_location() const;
    // Throws std::filesystem::filesystem_error when it cannot be saved; the file then
    // holds what it held.
    void save_backup_location(const std::filesystem::path& path) const;

    // The catalogue of `backup_root`, read afresh; a missing backup root is made first.
    // The lookups throw when the backup root cannot be used, created or listed.
    std::vector<store::Backup> get_backup_folders() const;
    // Clears the list and lists the backup root at once (throwing like the lookups); the
    // rows then appear one by one, in catalogue order, as a thread of their own sums the
    // sizes. A redraw supersedes one still in progress.
    void refresh_backup_list();
    // Whether every row of the last redraw is in the list.
    bool list_complete() const;
    // The backup whose name the selected row shows, if it still exists; otherwise nothing,
    // and the list is redrawn.
    std::optional<std::filesystem::path> get_selected_backup_path();
    std::optional<std::filesystem::path> get_latest_backup_path() const;

    // Job frame. Callable from any thread; the visible change is always posted to the UI
    // thread and runs in the order posted. set_busy changes the flag at once.
    void set_busy(bool busy);
    void set_status(const std::string& text);
    void set_progress(int value);

    const std::filesystem::path chrome_dir;
    std::filesystem::path backup_root;
    std::atomic<bool> is_busy{false};

    // The values the window shows; UI thread only.
    BoundValue<int> progress_var{0};
    BoundValue<std::string> status_var{"Ready."};
    BoundValue<std::string> path_var;

  private:
    enum class JobKind { backup, restore, delete_backup };
    class JobProgress;

    // As refresh_backup_list, for `folders`: the catalogue of the backup root, read just now.
    void show_backups(std::vector<store::Backup> folders);
    // Says, once the window is up, how a restore that was cut off was brought to its end.
    void recover_cut_off_restore();
    // Says, once the window is up and once per failure, that automatic backups are on but
    // the last run failed, or none has succeeded for a long while.
    void warn_of_stopped_automatic_backups(const Places& places);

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

    void _backup(const std::filesystem::path& source, const std::filesystem::path& root_folder,
                 const Job& job);
    void _restore(const std::filesystem::path& path, const std::filesystem::path& profile,
                  const Job& job, DamagedManifest damaged_manifest);
    // A backup whose manifest cannot be trusted is only restored once the user agrees.
    void start_restore(const std::filesystem::path& backup,
                       DamagedManifest damaged_manifest = DamagedManifest::refuse);
    // Removes the data folder from before a restore on a thread of its own, once the restore
    // was reported complete; a leftover is said in a box.
    void tidy_away(std::unique_ptr<store::SetAsideDataFolder> previous);
    void _delete(const std::filesystem::path& path, const std::filesystem::path& profile);
    // Runs a command's backup look-up: a failure shows an error box, finding nothing the
    // warning `none`; both return nothing.
    std::optional<std::filesystem::path> find_backup(
        const std::function<std::optional<std::filesystem::path>()>& look_up,
        const text::Box& none);

    // Runs `step` inside a catch-all; a failure shows an error box with `title` and
    // `sentence`, a blank line and the failure's description. False on failure.
    bool attempt(const std::function<void()>& step, const std::string& title,
                 const std::string& sentence);
    void change_backup_root(const std::filesystem::path& new_root, const std::string& status);

    View& view_;
    Dialogs& dialogs_;
    Shell& shell_;
    UiQueue& ui_queue_;
    store::FileSystem& fs_;
    const std::filesystem::path location_file_;
    const std::filesystem::path default_backup_root_;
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
    std::unique_ptr<store::TotalsThread> size_summer_;
    // Removes the data folder from before the last restore; stopped when this object goes
    // (the next start removes the rest). Touched by jobs only, which run one at a time.
    std::jthread tidier_;
    std::jthread worker_;  // last: a running job uses everything above
};

}  // namespace larkspan
