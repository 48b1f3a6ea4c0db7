#include "support/larkspan_fixture.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "store/locations.h"
#include "store/tree_copy.h"

namespace larkspan::test {

namespace fs = std::filesystem;

LarkspanTest::LarkspanTest()
    : program_folder(store::get_base_dir()),
      location_file(store::get_backup_location_file()),
      default_root(store::get_default_backup_root()) {
    set_environment("LOCALAPPDATA", &local_app_data);
    store::remove_tree(default_root);
    write_file(location_file, backup_root.string());
}

LarkspanTest::~LarkspanTest() {
    stop();
    set_environment("LOCALAPPDATA", nullptr);
    fs::remove(location_file);
    store::remove_tree(default_root);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(widget->isVisible()) << "a test left a window open";
    }
}

void LarkspanTest::start() {
    root = std::make_unique<QWidget>();
    app = std::make_unique<Larkspan>(*root, dialogs, shell);
    root->show();
    // As the user first sees it: with every row of the first redraw in place.
    EXPECT_TRUE(QTest::qWaitFor([this] { return app->list_complete(); }));
}

void LarkspanTest::stop() {
    if (app && app->is_busy) {
        shell.release_browser();
        wait_idle();
    }
    app.reset();
    root.reset();
}

bool LarkspanTest::wait_idle() {
    return QTest::qWaitFor([this] { return !app->is_busy && app->backup_btn->isEnabled(); },
                           20'000);
}

bool LarkspanTest::wait_busy() {
    return QTest::qWaitFor([this] { return app->is_busy && !app->backup_btn->isEnabled(); });
}

bool LarkspanTest::wait_status(const QString& status) {
    return QTest::qWaitFor([&] { return app->status_var.get() == status; });
}

QStringList LarkspanTest::rows() const {
    // The rows as they stand once the sizes of the last redraw have all arrived.
    EXPECT_TRUE(QTest::qWaitFor([this] { return app->list_complete(); }));
    QStringList result;
    for (int i = 0; i < app->listbox->count(); ++i) {
        result << app->listbox->item(i)->text();
    }
    return result;
}

void LarkspanTest::select_row(int row) {
    app->listbox->setCurrentRow(row);
}

void LarkspanTest::click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

void LarkspanTest::make_profile() {
    write_file(chrome_dir / "Local State", "{\"profile\": {}}");
    write_file(chrome_dir / "Default" / "Cookies", std::string(3000, 'c'));
    write_file(chrome_dir / "Default" / "Preferences", "{}");
}

}  // namespace larkspan::test
