#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "store/catalogue.h"
#include "window/bound_value.h"

class QListWidget;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace larkspan {

class CloseGuard;
class Dialogs;
class Shell;
class SizeSummer;
class UiQueue;

inline constexpr const char* APP_TITLE = "Larkspan";
inline constexpr int WINDOW_WIDTH = 620;
inline constexpr int WINDOW_HEIGHT = 430;

// The program: the window on `root`, its state, and one member operation per button.
// Lives as long as the window. Everything runs on the UI thread except the job bodies,
// which run on one worker thread at a time and reach the widgets only by posting.
class Larkspan {
  public:
    Larkspan(QWidget& root, Dialogs& dialogs, Shell& shell);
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

    // The saved backup root (the location file beside the executable).
    std::filesystem::path load_backup_location() const;
    void save_backup_location(const std::filesystem::path& path) const;

    // The catalogue of `backup_root`, read afresh. The lookups throw when the backup root
    // cannot be created or listed.
    std::vector<store::BackupFolder> get_backup_folders() const;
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
    void set_status(const QString& text);
    void set_progress(int value);

    QWidget& root;
    const std::filesystem::path chrome_dir;
    std::filesystem::path backup_root;
    std::atomic<bool> is_busy{false};

    BoundValue<int> progress_var{0};
    BoundValue<QString> status_var{QStringLiteral("Ready.")};
    BoundValue<QString> path_var;

    QPushButton* backup_btn = nullptr;
    QPushButton* restore_selected_btn = nullptr;
    QPushButton* restore_latest_btn = nullptr;
    QPushButton* delete_btn = nullptr;
    QPushButton* open_btn = nullptr;
    QPushButton* set_location_btn = nullptr;
    QPushButton* reset_location_btn = nullptr;
    QLineEdit* path_entry = nullptr;
    QProgressBar* progress = nullptr;
    QListWidget* listbox = nullptr;

  private:
    enum class JobKind { backup, restore };
    struct JobTexts;

    void build_ui();
    std::vector<QPushButton*> buttons() const;
    std::size_t shown_rows() const;
    // Appends the row for entry `index` of redraw `generation`, once its size is known.
    void add_row(std::uint64_t generation, std::size_t index, std::uintmax_t size);

    // Job frame internals.
    void post(std::function<void()> operation);
    void start_job(JobKind kind, std::function<void()> body);
    void run_job(const JobTexts& texts, const std::function<void()>& steps);
    void throw_if_stopped() const;
    void copy_tree(const std::filesystem::path& src, const std::filesystem::path& dst);
    void refresh_and_wait();
    bool may_close();

    void _backup(const std::filesystem::path& source, const std::filesystem::path& root_folder);
    void _restore(const std::filesystem::path& path, const std::filesystem::path& profile);
    void start_restore(const std::filesystem::path& backup);
    // Runs a command's backup look-up: a failure shows an error box, finding nothing the
    // warning `none_title`/`none_text`; both return nothing.
    std::optional<std::filesystem::path> find_backup(
        const std::function<std::optional<std::filesystem::path>()>& look_up,
        const QString& none_title, const QString& none_text);

    // Runs `step` inside a catch-all; a failure shows an error box with `title` and
    // `sentence`, a blank line and the failure's description. False on failure.
    bool attempt(const std::function<void()>& step, const QString& title, const QString& sentence);
    void change_backup_root(const std::filesystem::path& new_root, const QString& status);

    Dialogs& dialogs_;
    Shell& shell_;
    std::unique_ptr<UiQueue> ui_queue_;
    std::unique_ptr<CloseGuard> close_guard_;
    std::thread worker_;
    JobKind job_kind_ = JobKind::backup;
    std::atomic<bool> stop_requested_{false};
    bool close_when_idle_ = false;
    // The catalogue of the last redraw, by row; its first shown_rows() rows are in the
    // list, the rest wait for their sizes. What a selected row stands for.
    std::vector<std::filesystem::path> listed_names_;
    std::uint64_t list_generation_ = 0;
    // Declared after the queue it posts to, so it stops first.
    std::unique_ptr<SizeSummer> size_summer_;
};

}  // namespace larkspan
