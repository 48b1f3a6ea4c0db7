#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "core/buttons.h"
#include "qt/larkspan_window.h"
#include "support/fake_dialogs.h"
#include "support/fake_shell.h"
#include "support/temp_dir.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Kind = FakeDialogs::Kind;
using Call = FakeDialogs::Call;

// The real Qt window over the real core, on the offscreen platform, with stand-in boxes
// and shell and every place in a temporary folder. No window is left open afterwards.
class WindowTest : public ::testing::Test {
  protected:
    WindowTest() {
        fs::create_directories(program_folder);
        write_file(program_folder / "backup_location.txt", backup_root.string());
    }
    ~WindowTest() override {
        if (window && window->core().is_busy) {
            shell.release_browser();
            EXPECT_TRUE(QTest::qWaitFor([this] { return !window->core().is_busy; }));
        }
        window.reset();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(widget->isVisible()) << "a test left a window open";
        }
    }

    void start() {
        window = std::make_unique<LarkspanWindow>(
            shell,
            Places{chrome_dir, program_folder / "backup_location.txt",
                   program_folder / "Chrome_Backups"},
            &dialogs);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->core().list_complete(); }));
    }

    QPushButton* button(Button which) const { return window->button(which); }
    QString status_text() const { return window->status_line->text(); }

    TempDir temp;
    const fs::path chrome_dir = temp / "Local" / "Google" / "Chrome" / "User Data";
    const fs::path backup_root = temp / "Backups";
    const fs::path program_folder = temp / "Program";
    FakeDialogs dialogs;
    FakeShell shell;
    std::unique_ptr<LarkspanWindow> window;
};

TEST_F(WindowTest, ShowsTheDesignedWindow) {
    start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Larkspan"));
    EXPECT_EQ(window->size(), QSize(WINDOW_WIDTH, WINDOW_HEIGHT));
    EXPECT_EQ(window->minimumSize(), QSize(620, 430));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(QStringLiteral("#f3f3f3")));

    const auto* heading = window->findChild<QLabel*>(QStringLiteral("heading"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), QStringLiteral("Larkspan"));
    EXPECT_TRUE(heading->font().bold());
    EXPECT_EQ(heading->font().pointSize(), 12);

    EXPECT_TRUE(window->path_entry->isReadOnly());
    EXPECT_EQ(window->path_entry->text(), QString::fromStdString(backup_root.string()));
    EXPECT_EQ(window->progress->value(), 0);
    EXPECT_EQ(window->progress->maximum(), 100);
    EXPECT_EQ(window->listbox->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(status_text(), QStringLiteral("Ready."));
}

TEST_F(WindowTest, SevenColouredButtonsInTwoRows) {
    start();
    QPoint previous;
    int previous_row = 0;
    for (const auto& design : BUTTONS) {
        SCOPED_TRACE(design.text);
        QPushButton* made = button(design.button);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->text(), QString::fromUtf8(design.text));
        EXPECT_TRUE(made->font().bold());
        EXPECT_GE(made->width(), made->fontMetrics().horizontalAdvance(made->text()))
            << "never narrower than its text";
        // The button's own pixels, left of its text: its background colour.
        const QImage image = made->grab().toImage();
        EXPECT_EQ(image.pixelColor(1, image.height() / 2).name(),
                  QString::fromUtf8(design.background));
        const QPoint at = made->mapTo(window.get(), QPoint(0, 0));
        if (design.row == previous_row) {
            EXPECT_EQ(at.y(), previous.y());
            EXPECT_GT(at.x(), previous.x());
        } else if (previous_row != 0) {
            EXPECT_GT(at.y(), previous.y());
        }
        previous = at;
        previous_row = design.row;
    }
}

TEST_F(WindowTest, EachButtonReachesItsCommand) {
    struct Case {
        Button button;
        std::function<bool()> reached;
    };
    const auto box = [this](Kind kind, const char* title) {
        return [this, kind, title] {
            return !dialogs.calls.empty() && dialogs.calls.back().kind == kind &&
                   dialogs.calls.back().title == title;
        };
    };
    const Case cases[] = {
        {Button::backup, box(Kind::error, "Chrome Not Found")},  // no data folder here
        {Button::restore_selected, box(Kind::warning, "No Selection")},
        {Button::restore_latest, box(Kind::warning, "No Backups")},
        {Button::delete_selected, box(Kind::warning, "No Selection")},
        {Button::open_backup,
         [this] { return shell.opened == std::vector<fs::path>{backup_root}; }},
        {Button::set_location, box(Kind::folder_picker, "Select Backup Location")},
        {Button::reset_location,
         [this] { return status_text() == QStringLiteral("Backup location reset to default."); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.button));
        start();
        dialogs.calls.clear();
        dialogs.folders = {std::nullopt};
        shell.opened.clear();
        QTest::mouseClick(button(c.button), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor(c.reached));
        window.reset();
    }
}

TEST_F(WindowTest, ButtonsGreyDuringAJobAndClosingAsksFirst) {
    write_file(chrome_dir / "Local State", "{}");
    start();
    shell.hold_browser();
    QTest::mouseClick(button(Button::backup), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !button(Button::reset_location)->isEnabled(); }));
    for (const auto& design : BUTTONS) {
        EXPECT_FALSE(button(design.button)->isEnabled()) << design.text;
    }
    EXPECT_TRUE(window->listbox->isEnabled()) << "the selection can still change";
    QTest::mouseClick(button(Button::delete_selected), Qt::LeftButton);
    EXPECT_TRUE(dialogs.calls.empty()) << "a grey button does nothing";

    dialogs.answers = {true};
    window->close();
    EXPECT_TRUE(window->isVisible()) << "not before the job has ended";
    ASSERT_EQ(dialogs.of_kind(Kind::question).size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, "Quit");
    shell.release_browser();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isVisible(); }));
    EXPECT_FALSE(window->core().is_busy);
}

TEST_F(WindowTest, ShowsWhatTheCoreSets) {
    start();
    window->core().set_status("Copied 1,250 of 2,000 files...");
    window->core().set_progress(150);  // more than all: the bar is full, no more
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->progress->value() == 100; }));
    EXPECT_EQ(status_text(), QStringLiteral("Copied 1,250 of 2,000 files..."));
    window->core().path_var.set("/home/jos\xc3\xa9/Chrome_Backups");  // UTF-8
    EXPECT_EQ(window->path_entry->text(), QStringLiteral("/home/jos\u00e9/Chrome_Backups"));
}

TEST_F(WindowTest, ExtraHeightGoesToTheList) {
    start();
    const int list_height = window->listbox->height();
    const int progress_y = window->progress->y();
    window->resize(WINDOW_WIDTH + 100, WINDOW_HEIGHT + 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->listbox->height() == list_height + 200; }));
    EXPECT_EQ(window->progress->y(), progress_y);
    EXPECT_EQ(window->path_entry->width(), window->listbox->width()) << "full width";
    window->resize(100, 100);
    EXPECT_EQ(window->size(), QSize(620, 430)) << "never smaller than the minimum";
}

TEST_F(WindowTest, DoubleClickingARowOnlySelectsIt) {
    fs::create_directories(backup_root / "Chrome_2025-01-01_00-00-00");
    start();
    const QRect first = window->listbox->visualItemRect(window->listbox->item(0));
    QTest::mouseDClick(window->listbox->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(window->selected_row(), std::optional<std::size_t>(0));
    EXPECT_EQ(window->core().get_selected_backup_path(),
              backup_root / "Chrome_2025-01-01_00-00-00");
    QTest::qWait(50);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(status_text(), QStringLiteral("Ready."));
    EXPECT_FALSE(window->core().is_busy);
}

}  // namespace
}  // namespace larkspan::test
