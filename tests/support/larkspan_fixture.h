#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>
#include <QWidget>
#include <memory>

#include "support/fake_dialogs.h"
#include "support/fake_shell.h"
#include "support/temp_dir.h"
#include "window/larkspan.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace larkspan::test {

// The real program on the offscreen platform: LOCALAPPDATA points into a fresh temporary
// folder, the location file beside the test executable names a backup root there, and
// the dialogs and the shell are test doubles. Nothing is left open or on disk afterwards.
class LarkspanTest : public ::testing::Test {
  protected:
    LarkspanTest();
    ~LarkspanTest() override;

    // Builds and shows the window (tests first prepare the disk) and waits for its rows.
    void start();
    // Closes the window and destroys the program, as quitting does.
    void stop();

    // Waits until no job runs and the buttons are back.
    bool wait_idle();
    bool wait_busy();
    bool wait_status(const QString& status);

    // The rows once the last redraw has finished.
    QStringList rows() const;
    void select_row(int row);
    void click(QPushButton* button);

    // A browser data folder holding a few files.
    void make_profile();

    TempDir temp;
    const std::filesystem::path local_app_data = temp / "Local";
    const std::filesystem::path chrome_dir = local_app_data / "Google" / "Chrome" / "User Data";
    const std::filesystem::path backup_root = temp / "Backups";
    const std::filesystem::path program_folder;
    const std::filesystem::path location_file;
    const std::filesystem::path default_root;

    FakeDialogs dialogs;
    FakeShell shell;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<Larkspan> app;
};

}  // namespace larkspan::test
