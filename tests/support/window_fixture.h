#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/machine.h"
#include "core/places.h"
#include "support/fake_browser.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell.h"
#include "support/temp_dir.h"
#include "support/window_driver.h"

namespace larkspan::test {

// `pixels` at 96 DPI for `dpi`, rounded as the windows round it.
constexpr int scaled(int pixels, unsigned dpi) {
    return (pixels * static_cast<int>(dpi) + 48) / 96;
}

// A real window over the real core, worked through `window`, with stand-in boxes and shell
// and every place in a temporary folder. No window is left open afterwards.
class WindowFixture : public ::testing::Test {
  protected:
    explicit WindowFixture(std::unique_ptr<WindowDriver> driver);
    ~WindowFixture() override;

    // Opens the window and waits for its list.
    void start();
    // A job running now; false once the core is gone.
    bool busy();

    TempDir temp;
    const std::filesystem::path data_folder = temp / "Local" / "Google" / "Chrome" / "User Data";
    const std::filesystem::path backup_root = temp / "Backups";
    const std::filesystem::path program_folder = temp / "Program";
    // Browsers found beside Chrome, and the window's choices: set before start().
    std::vector<FoundBrowser> others;
    std::filesystem::path settings_file;
    FakeDialogs dialogs;
    FakeShell shell;
    // What the window's choice of automatic backups asks of the system's scheduler.
    const std::shared_ptr<FakeScheduler::State> scheduler =
        std::make_shared<FakeScheduler::State>();
    const std::unique_ptr<WindowDriver> window;
};

// The tests every window passes, instantiated by each window's test program with the
// factory of its driver.
class WindowSuite : public WindowFixture,
                    public ::testing::WithParamInterface<WindowDriverFactory> {
  protected:
    WindowSuite() : WindowFixture(GetParam()()) {}
};

}  // namespace larkspan::test
