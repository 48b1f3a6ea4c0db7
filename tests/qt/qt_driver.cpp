#include "qt/qt_driver.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace larkspan::test {

namespace {

class QtDriver final : public WindowDriver {
  public:
    LarkspanWindow& qt() { return *window_; }

    void open(Shell& shell, const Places& places, Dialogs& dialogs) override;
    void destroy() override { window_.reset(); }
    bool is_open() const override;
    bool has_core() const override { return window_ != nullptr; }
    Larkspan& core() override { return window_->core(); }
    View& view() override { return *window_; }

    void click(Button button) override;
    void select_row(std::optional<std::size_t> row) override;
    void double_click_row(std::size_t row) override;
    void close() override;
    void set_client_size(Extent size) override;

    void pump() override;
    bool wait_for(const std::function<bool()>& condition) override;
    int visible_windows() const override;

    unsigned dpi() const override { return 96; }  // Qt counts in device-independent pixels
    std::string title() const override;
    Extent client_size() const override;
    std::string background() const override;
    std::string text(Part part) const override;
    TextFace face(Part part) const override;
    Rect box(Part part) const override;
    bool field_read_only() const override;
    int progress() const override;
    int progress_minimum() const override;
    int progress_maximum() const override;
    std::vector<std::string> rows() const override;
    bool list_enabled() const override;
    bool list_single_selection() const override;
    bool list_fixed_pitch() const override;
    int list_row_height() const override;
    int list_inner_height() const override;
    std::string button_text(Button button) const override;
    TextFace button_face(Button button) const override;
    int button_text_width(Button button) const override;
    Rect box(Button button) const override;
    bool enabled(Button button) const override;
    std::string drawn_colour(Button button, int x, int y) override;

  private:
    QWidget* widget(Part part) const;

    std::unique_ptr<LarkspanWindow> window_;
};

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

Rect rect_in(const QWidget& widget, const QWidget& window) {
    const QPoint at = widget.mapTo(&window, QPoint(0, 0));
    return {at.x(), at.y(), widget.width(), widget.height()};
}

TextFace face_of(const QWidget& widget) {
    return {widget.font().bold(), widget.font().pointSize()};
}

}  // namespace

std::unique_ptr<WindowDriver> make_qt_driver() {
    return std::make_unique<QtDriver>();
}

LarkspanWindow& qt_window(WindowDriver& driver) {
    return static_cast<QtDriver&>(driver).qt();
}

void QtDriver::open(Shell& shell, const Places& places, Dialogs& dialogs) {
    window_ = std::make_unique<LarkspanWindow>(shell, places, &dialogs);
    window_->show();
}

bool QtDriver::is_open() const {
    return window_ && window_->isVisible();
}

void QtDriver::click(Button button) {
    QTest::mouseClick(window_->button(button), Qt::LeftButton);
}

void QtDriver::select_row(std::optional<std::size_t> row) {
    if (row) {
        window_->listbox->setCurrentRow(static_cast<int>(*row));
    } else {
        window_->listbox->clearSelection();
    }
}

void QtDriver::double_click_row(std::size_t row) {
    const QRect at =
        window_->listbox->visualItemRect(window_->listbox->item(static_cast<int>(row)));
    QTest::mouseDClick(window_->listbox->viewport(), Qt::LeftButton, {}, at.center());
}

void QtDriver::close() {
    window_->close();
    QApplication::processEvents();  // what the close posted
}

void QtDriver::set_client_size(Extent size) {
    window_->resize(size.width, size.height);
}

void QtDriver::pump() {
    QApplication::processEvents();
    QTest::qWait(50);  // a posted step may post another
}

bool QtDriver::wait_for(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 10000);
}

int QtDriver::visible_windows() const {
    int count = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        count += widget->isVisible() ? 1 : 0;
    }
    return count;
}

std::string QtDriver::title() const {
    return utf8(window_->windowTitle());
}

Extent QtDriver::client_size() const {
    return {window_->width(), window_->height()};
}

std::string QtDriver::background() const {
    return utf8(window_->palette().color(QPalette::Window).name());
}

QWidget* QtDriver::widget(Part part) const {
    switch (part) {
        case Part::heading:
            return window_->findChild<QLabel*>(QStringLiteral("heading"));
        case Part::label:
            return window_->findChild<QLabel*>(QStringLiteral("label"));
        case Part::field:
            return window_->path_entry;
        case Part::progress:
            return window_->progress;
        case Part::list:
            return window_->listbox;
        case Part::status:
            return window_->status_line;
    }
    return nullptr;
}

std::string QtDriver::text(Part part) const {
    if (part == Part::field) {
        return utf8(window_->path_entry->text());
    }
    const auto* label = qobject_cast<const QLabel*>(widget(part));
    return label != nullptr ? utf8(label->text()) : std::string();
}

TextFace QtDriver::face(Part part) const {
    return face_of(*widget(part));
}

Rect QtDriver::box(Part part) const {
    return rect_in(*widget(part), *window_);
}

bool QtDriver::field_read_only() const {
    return window_->path_entry->isReadOnly();
}

int QtDriver::progress() const {
    return window_->progress->value();
}

int QtDriver::progress_minimum() const {
    return window_->progress->minimum();
}

int QtDriver::progress_maximum() const {
    return window_->progress->maximum();
}

std::vector<std::string> QtDriver::rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < window_->listbox->count(); ++i) {
        rows.push_back(utf8(window_->listbox->item(i)->text()));
    }
    return rows;
}

bool QtDriver::list_enabled() const {
    return window_->listbox->isEnabled();
}

bool QtDriver::list_single_selection() const {
    return window_->listbox->selectionMode() == QAbstractItemView::SingleSelection;
}

bool QtDriver::list_fixed_pitch() const {
    const QFontMetrics metrics(window_->listbox->font());
    return metrics.horizontalAdvance(QStringLiteral("iiii")) ==
           metrics.horizontalAdvance(QStringLiteral("WWWW"));
}

int QtDriver::list_row_height() const {
    return window_->listbox->sizeHintForRow(0);
}

int QtDriver::list_inner_height() const {
    return window_->listbox->viewport()->height();
}

std::string QtDriver::button_text(Button button) const {
    return utf8(window_->button(button)->text());
}

TextFace QtDriver::button_face(Button button) const {
    return face_of(*window_->button(button));
}

int QtDriver::button_text_width(Button button) const {
    const QPushButton* made = window_->button(button);
    return made->fontMetrics().horizontalAdvance(made->text());
}

Rect QtDriver::box(Button button) const {
    return rect_in(*window_->button(button), *window_);
}

bool QtDriver::enabled(Button button) const {
    return window_->button(button)->isEnabled();
}

std::string QtDriver::drawn_colour(Button button, int x, int y) {
    const QImage image = window_->button(button)->grab().toImage();
    return utf8(image.pixelColor(x, y).name());
}

}  // namespace larkspan::test
