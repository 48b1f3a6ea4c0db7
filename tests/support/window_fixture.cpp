#include "support/window_fixture.h"

#include "store/text/path_text.h"
#include "support/test_machine.h"

namespace larkspan::test {

namespace fs = std::filesystem;

WindowFixture::WindowFixture(std::unique_ptr<WindowDriver> driver) : window(std::move(driver)) {
    fs::create_directories(program_folder);
    write_file(program_folder / "backup_location.txt", store::utf8(backup_root));
}

WindowFixture::~WindowFixture() {
    if (busy()) {
        shell.release_browser();
        EXPECT_TRUE(window->wait_for([this] { return !busy(); }));
    }
    window->destroy();
    window->pump();
    EXPECT_EQ(window->visible_windows(), 0) << "a test left a window open";
}

void WindowFixture::start() {
    Places places{data_folder, program_folder / "backup_location.txt",
                  program_folder / "Chrome_Backups"};
    places.run_log = program_folder / "larkspan.log";
    places.schedule_file = program_folder / "schedule.txt";
    Machine machine = machine_of(places, others, settings_file);
    machine.scheduler = [state = scheduler](const BrowserKind&) {
        return std::make_unique<FakeScheduler>(state);
    };
    window->open(shell, machine, dialogs);
    ASSERT_TRUE(window->wait_for([this] { return window->core().list_complete(); }));
}

bool WindowFixture::busy() {
    return window->has_core() && window->core().busy();
}

}  // namespace larkspan::test
