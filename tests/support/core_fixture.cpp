#include "support/core_fixture.h"

#include <thread>

#include "support/test_machine.h"

namespace larkspan::test {

namespace fs = std::filesystem;

Places places_under(const fs::path& folder) {
    const fs::path program = folder / "Program";
    return {folder / "Local" / "Google" / "Chrome" / "User Data", program / "backup_location.txt",
            program / "Chrome_Backups"};
}

CoreTest::CoreTest() {
    fs::create_directories(program_folder);
    write_file(location_file, backup_root.string());
    view.may_close = [this] { return app->may_close(); };
}

CoreTest::~CoreTest() {
    stop();
}

void CoreTest::start() {
    view = FakeView();
    view.may_close = [this] { return app->may_close(); };
    app.reset();
    disk = std::make_unique<FaultFileSystem>(*real_disk, fault);
    disk->set_before_call(before_call);
    disk->free_space_answer = free_space;
    Machine machine = machine_of(places(), others, settings_file);
    machine.scheduler = [state = scheduler](const BrowserKind&) {
        return std::make_unique<FakeScheduler>(state);
    };
    app = std::make_unique<WindowPresenter>(view, dialogs, shell, queue, std::move(machine), *disk);
    // As the user first sees it: with every row of the first redraw in place.
    EXPECT_TRUE(wait_for([this] { return app->list_complete(); }));
}

void CoreTest::stop() {
    queue.set_capacity(0);
    if (app && app->busy()) {
        shell.release_browser();
        wait_idle();
    }
    app.reset();
}

void CoreTest::click(Button button) {
    const bool answering =
        (button == Button::restore_latest || button == Button::restore_selected) && answer_restore;
    const bool selected = button == Button::restore_selected;
    const std::string title = selected ? "Restore Selected" : "Restore Latest";
    const std::size_t before = dialogs.calls.size();
    if (answering) {
        dialogs.answers.push_front(true);
        if (selected) {
            dialogs.chosen.push_front(0);  // the whole data folder
        }
    }
    view.click(*app, button);
    if (!answering) {
        return;
    }
    // Restore Selected asks a choice where the backup's profiles are known, else a yes or no:
    // the answer not asked for is not used up.
    bool asked_yes_no = false;
    bool asked_choice = false;
    for (auto it = dialogs.calls.begin() + static_cast<std::ptrdiff_t>(before);
         it != dialogs.calls.end(); ++it) {
        if (it->title == title && (it->kind == FakeDialogs::Kind::question ||
                                   (selected && it->kind == FakeDialogs::Kind::choice))) {
            asked_yes_no = it->kind == FakeDialogs::Kind::question;
            asked_choice = !asked_yes_no;
            dialogs.calls.erase(it);
            break;
        }
    }
    if (!asked_yes_no) {
        dialogs.answers.pop_front();
    }
    if (selected && !asked_choice) {
        dialogs.chosen.pop_front();
    }
}

bool CoreTest::wait_for(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (!queue.run_one()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

bool CoreTest::wait_idle() {
    // With the queue run dry: a job that ended at once may not have greyed the buttons
    // yet, let alone brought them back.
    return wait_for([this] { return !app->busy() && queue.empty() && view.all_enabled(true); });
}

bool CoreTest::wait_busy() {
    return wait_for([this] { return app->busy() && view.all_enabled(false); });
}

bool CoreTest::wait_status(const std::string& status) {
    return wait_for([&] { return view.status == status; });
}

void CoreTest::settle() {
    while (queue.run_one()) {
    }
}

std::vector<std::string> CoreTest::rows() {
    EXPECT_TRUE(wait_for([this] { return app->list_complete(); }));
    return view.rows;
}

std::vector<FakeDialogs::Call> CoreTest::wait_errors() {
    wait_for([this] { return !dialogs.of_kind(FakeDialogs::Kind::error).empty(); });
    return dialogs.of_kind(FakeDialogs::Kind::error);
}

void CoreTest::make_profile() {
    write_file(data_folder / "Local State", "{\"profile\": {}}");
    write_file(data_folder / "Default" / "Cookies", std::string(3000, 'c'));
    write_file(data_folder / "Default" / "Preferences", "{}");
}

void CoreTest::run_failing_job(Button button, const std::string& error_title,
                               const FailingJob& job) {
    fault = job.fault;
    before_call = job.before_call;
    free_space = job.free_space;
    dialogs.calls.clear();
    shell.browser_ends = 0;
    start();
    click(button);
    ASSERT_TRUE(wait_idle());
    settle();
    EXPECT_EQ(view.status, job.status);
    const auto errors = dialogs.of_kind(FakeDialogs::Kind::error);
    if (job.said.empty()) {
        EXPECT_TRUE(errors.empty());
    } else {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].title, error_title);
        EXPECT_NE(errors[0].text.find(job.said), std::string::npos) << errors[0].text;
    }
    EXPECT_EQ(shell.browser_ends, job.browser_ended ? 1 : 0);
}

void CoreTest::select_row(std::optional<std::size_t> row) {
    view.selected = row;
    if (app) {
        app->selection_changed();
    }
}

}  // namespace larkspan::test
