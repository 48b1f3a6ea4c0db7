#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/window_presenter.h"
#include "support/fake_browser.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell.h"
#include "support/fake_view.h"
#include "support/job_faults.h"
#include "support/manual_ui_queue.h"
#include "support/presenter_lookups.h"
#include "support/temp_dir.h"

namespace larkspan::test {

// The places of a program whose every folder is under `folder`, as CoreTest lays them out.
Places places_under(const std::filesystem::path& folder);

// The core with stand-ins for the window, the boxes, the shell and the UI thread, which
// the test's own thread plays. Every place on disk is in a fresh temporary folder: the
// browser's data folder, the program's folder with the default backup root and the
// location file, which names a backup root of its own.
class CoreTest : public ::testing::Test {
  protected:
    CoreTest();
    ~CoreTest() override;

    // Makes the core (tests first prepare the disk) and waits for its rows.
    void start();
    // Ends a running job (releasing a held browser) and destroys the core, as quitting does.
    void stop();

    // Runs the UI thread's queue, one operation at a time, until `condition` holds (true)
    // or the time is up (false).
    bool wait_for(const std::function<bool()>& condition,
                  std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Until no job runs, everything it posted has run, and the buttons are back.
    bool wait_idle();
    // Until a job runs and the buttons are grey.
    bool wait_busy();
    bool wait_status(const std::string& status);
    // Lets the UI thread run what is queued now.
    void settle();

    // The rows once the last redraw has finished.
    std::vector<std::string> rows();
    // Selects `row` as the user does, which tells the core.
    void select_row(std::optional<std::size_t> row);
    // Clicks `button` as the user does. Restore Latest and Restore Selected first ask
    // which backup they would put in place (Restore Selected, where the backup's profiles
    // are known, what of it): the user says yes, or chooses the whole data folder, and the
    // question is left out of dialogs.calls, so the tests of what a restore does see only
    // its own boxes; a test of the question itself clears answer_restore and answers on
    // its own.
    void click(Button button);
    bool answer_restore = true;
    // What error boxes have been shown, waiting for one to come.
    std::vector<FakeDialogs::Call> wait_errors();

    // Starts the core with `job`'s faults, runs the job `button` starts to its end, and
    // checks that end: the status, the error box (titled `error_title`) or none, and
    // whether the browser was ended. Use with ASSERT_NO_FATAL_FAILURE.
    void run_failing_job(Button button, const std::string& error_title, const FailingJob& job);

    // A browser data folder holding a few files.
    void make_profile();
    Places places() const {
        return {data_folder, location_file, default_root, run_log, schedule_file, warning_marker};
    }

    TempDir temp;
    const std::filesystem::path local_app_data = temp / "Local";
    const std::filesystem::path data_folder = local_app_data / "Google" / "Chrome" / "User Data";
    const std::filesystem::path backup_root = temp / "Backups";
    const std::filesystem::path program_folder = temp / "Program";
    const std::filesystem::path location_file = program_folder / "backup_location.txt";
    const std::filesystem::path default_root = program_folder / "Chrome_Backups";
    const std::filesystem::path run_log = program_folder / "larkspan.log";
    const std::filesystem::path schedule_file = program_folder / "schedule.txt";
    const std::filesystem::path warning_marker = program_folder / "warned.txt";
    // Browsers found beside Chrome, and the window's choices: set before start().
    std::vector<FoundBrowser> others;
    std::filesystem::path settings_file;

    // What start() gives the core's disk: a call to fail, an eye on every call (on the
    // thread that makes it), and a stand-in for the free space.
    Fault fault;
    std::function<void(const CallRecord&)> before_call;
    std::function<std::uintmax_t(const std::filesystem::path&)> free_space;
    // The file system beneath the fault: the native one, unless a test puts its own there.
    store::FileSystem* real_disk = &store::native_file_system();
    std::unique_ptr<FaultFileSystem> disk;
    // What the choice of automatic backups asks of the system's scheduler.
    const std::shared_ptr<FakeScheduler::State> scheduler =
        std::make_shared<FakeScheduler::State>();
    FakeView view;
    FakeDialogs dialogs;
    FakeShell shell;
    ManualUiQueue queue;
    std::unique_ptr<WindowPresenter> app;
};

}  // namespace larkspan::test
