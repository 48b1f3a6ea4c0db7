/*
 * Starts the Larkspan window through a shared fixture and checks its look, its backup rows, its
 * start-up folder handling, its resizing and its mouse behaviour. Tests that need certain files or
 * a certain saved location set them up on disk before start(), because the window is filled from
 * what it finds then. Afterwards they read widgets through root and app, and message boxes through
 * dialogs.calls. A test that starts the window more than once calls stop() between runs.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "support/comma_locale.h"
#include "support/larkspan_fixture.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;

using WindowTest = LarkspanTest;

// The pointer to member lets this constant table name a button before a Larkspan object exists;
// the test applies it to the running app. The row number is only compared with that of the entry
// before, never with a pixel position.
struct ButtonLook {
    QPushButton* Larkspan::*member;
    const char* text;
    const char* background;
    int row;
};

// Order matters: entries run left to right, upper row first, since each button's position is
// checked against the previous entry. Colours stay in lower case because QColor::name() returns
// them that way.
const ButtonLook buttons[] = {
    {&Larkspan::backup_btn, "Backup", "#43a047", 1},
    {&Larkspan::restore_selected_btn, "Restore Selected", "#1e88e5", 1},
    {&Larkspan::restore_latest_btn, "Restore Latest", "#3949ab", 1},
    {&Larkspan::delete_btn, "Delete Selected", "#e53935", 2},
    {&Larkspan::open_btn, "Open Backup", "#757575", 2},
    {&Larkspan::set_location_btn, "Set Location", "#8e24aa", 2},
    {&Larkspan::reset_location_btn, "Reset Default", "#fb8c00", 2},
};

TEST_F(WindowTest, ShowsTheDesignedWindow) {
    start();
    EXPECT_EQ(root->windowTitle(), QStringLiteral("Larkspan"));
    EXPECT_EQ(root->size(), QSize(WINDOW_WIDTH, WINDOW_HEIGHT));
    EXPECT_EQ(root->minimumSize(), QSize(620, 430));
    EXPECT_EQ(root->palette().color(QPalette::Window), QColor(QStringLiteral("#f3f3f3")));

    // Looked up by object name, so renaming the object fails here, and the assertion stops the
    // test before the pointer is used.
    const auto* heading = root->findChild<QLabel*>(QStringLiteral("heading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("Larkspan"));
    EXPECT_TRUE(heading->font().bold());
    EXPECT_EQ(heading->font().pointSize(), 12);

    EXPECT_TRUE(app->path_entry->isReadOnly());
    EXPECT_EQ(app->path_entry->text(), QString::fromStdString(backup_root.string()));
    EXPECT_EQ(app->progress->value(), 0);
    EXPECT_EQ(app->progress->maximum(), 100);
    EXPECT_EQ(app->listbox->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(root->findChild<QLabel*>(QStringLiteral("status"))->text(), QStringLiteral("Ready."));
}

TEST_F(WindowTest, SevenColouredButtonsInTwoRows) {
    start();
    QPoint previous;
    // No entry has row 0, so the first button gets no position check.
    int previous_row = 0;
    for (const auto& look : buttons) {
        SCOPED_TRACE(look.text);
        QPushButton* button = (*app).*look.member;
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(look.text));
        EXPECT_TRUE(button->font().bold());
        // The button's own pixels, left of its text: its background colour.
        const QImage image = button->grab().toImage();
        EXPECT_EQ(image.pixelColor(1, image.height() / 2).name(),
                  QString::fromUtf8(look.background));
        // Window coordinates put all the buttons on one scale, whatever their parent widgets are.
        const QPoint at = button->mapTo(root.get(), QPoint(0, 0));
        if (look.row == previous_row) {
            EXPECT_EQ(at.y(), previous.y());
            EXPECT_GT(at.x(), previous.x());
        } else if (previous_row != 0) {
            EXPECT_GT(at.y(), previous.y());
        }
        previous = at;
        previous_row = look.row;
    }
}

TEST_F(WindowTest, RowsShowNameAndSizeNewestFirstInAnyLocale) {
    // 1536 / 1024 gives 1.5 KB. The next file holds 1572864 bytes, 1.5 MB, one folder deeper, so
    // the size has to include subfolders.
    write_file(backup_root / "Chrome_2025-01-31_08-05-09" / "a", std::string(1536, 'a'));
    write_file(backup_root / "Chrome_2024-06-01_10-00-00" / "Default" / "b",
               std::string(3 * 1024 * 1024 / 2, 'b'));
    // An empty backup still gets a row, with 0.0 B. It is made last, yet the 2024 folder is made
    // after the January 2025 one, so the expected order follows the stamps in the names, not
    // creation.
    fs::create_directories(backup_root / "Chrome_2025-02-01_00-00-00");
    write_file(backup_root / "not a backup.txt", "x");
    // Set before start() and kept in scope until the rows are read, so the sizes must show a point
    // even under this locale.
    const CommaDecimalLocale locale;
    ASSERT_TRUE(locale.ok());
    start();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("Chrome_2025-02-01_00-00-00 [0.0 B]"),
                                   QStringLiteral("Chrome_2025-01-31_08-05-09 [1.5 KB]"),
                                   QStringLiteral("Chrome_2024-06-01_10-00-00 [1.5 MB]")}));
}

TEST_F(WindowTest, FirstRunCreatesTheDefaultRootBesideTheProgram) {
    // With no saved location, start-up falls back to default_root.
    fs::remove(location_file);
    start();
    EXPECT_TRUE(fs::is_directory(default_root));
    EXPECT_EQ(default_root.parent_path(), program_folder);
    EXPECT_EQ(app->path_entry->text(), QString::fromStdString(default_root.string()));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(fs::exists(location_file)) << "nothing is saved at start-up";
}

TEST_F(WindowTest, SavedRootIsCreatedWhenMissing) {
    start();
    EXPECT_TRUE(fs::is_directory(backup_root));
    EXPECT_TRUE(dialogs.calls.empty());
}

// Runs one start and stop per case on the same fixture, so each pass must undo what the last one
// left behind.
TEST_F(WindowTest, UnusableRootStillOpensTheWindow) {
    struct Case {
        const char* what;
        fs::path root;     // as saved; empty: no location file
        fs::path blocker;  // a plain file that makes it unusable
    };
    const Case cases[] = {
        {"saved root is a plain file", temp / "file root", temp / "file root"},
        {"saved root below a plain file", temp / "blocked" / "Chrome_Backups", temp / "blocked"},
        {"default root beside the program cannot be made", {}, default_root},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(c.blocker, "in the way");
        if (c.root.empty()) {
            // Earlier cases wrote this file, and the default root is used only when it is gone.
            fs::remove(location_file);
        } else {
            write_file(location_file, c.root.string());
        }
        // Emptied so that the count of one below covers this start alone.
        dialogs.calls.clear();
        start();
        const fs::path shown = c.root.empty() ? default_root : c.root;
        // The error box may appear after start() returns, hence the wait; asserting here also
        // keeps calls[0] from being read on an empty list.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !dialogs.calls.empty(); }));
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].title, QStringLiteral("Error"));
        EXPECT_TRUE(dialogs.calls[0].text.contains(QString::fromStdString(shown.string())))
            << dialogs.calls[0].text.toStdString();
        EXPECT_TRUE(root->isVisible());
        EXPECT_TRUE(rows().isEmpty());
        EXPECT_EQ(app->path_entry->text(), QString::fromStdString(shown.string()));
        EXPECT_EQ(read_file(c.blocker), "in the way");
        if (!c.root.empty()) {
            EXPECT_EQ(read_file(location_file), c.root.string()) << "the saved place is kept";
        }
        // The window is closed before the blocker goes, so the next case begins with a new one.
        stop();
        fs::remove(c.blocker);
    }
}

TEST_F(WindowTest, ExtraHeightGoesToTheList) {
    start();
    const int list_height = app->listbox->height();
    const int progress_y = app->progress->y();
    root->resize(WINDOW_WIDTH + 100, WINDOW_HEIGHT + 200);
    // Layout changes arrive through the event loop, so the height is polled. The list must take
    // all 200 extra pixels while the progress bar keeps its place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->listbox->height() == list_height + 200; }));
    EXPECT_EQ(app->progress->y(), progress_y);
    EXPECT_EQ(app->path_entry->width(), app->listbox->width()) << "full width";
    // Qt raises a requested size to the widget's minimum, so 100 by 100 becomes 620 by 430.
    root->resize(100, 100);
    EXPECT_EQ(root->size(), QSize(620, 430)) << "never smaller than the minimum";
}

TEST_F(WindowTest, DoubleClickingARowOnlySelectsIt) {
    fs::create_directories(backup_root / "Chrome_2025-01-01_00-00-00");
    start();
    const QRect first = app->listbox->visualItemRect(app->listbox->item(0));
    // visualItemRect() gives viewport coordinates, so the click has to go to the viewport, not to
    // the list itself.
    QTest::mouseDClick(app->listbox->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(app->listbox->currentRow(), 0);
    EXPECT_TRUE(app->listbox->item(0)->isSelected());
    // Gives any queued action time to run; without it the checks below could pass before a dialog
    // or status change showed up.
    QTest::qWait(50);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(app->status_var.get(), QStringLiteral("Ready."));
    EXPECT_FALSE(app->is_busy);
}

}  // namespace
}  // namespace larkspan::test
