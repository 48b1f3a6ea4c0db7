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
    window->open(shell,
                 machine_of(Places{data_folder, program_folder / "backup_location.txt",
                                   program_folder / "Chrome_Backups"},
                            others, settings_file),
                 dialogs);
    ASSERT_TRUE(window->wait_for([this] { return window->core().list_complete(); }));
}

bool WindowFixture::busy() {
    return window->has_core() && window->core().busy();
}

}  // namespace larkspan::test
