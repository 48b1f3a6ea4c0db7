#include "qt/qt_driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "look/window_look.h"

namespace larkspan::test {

namespace {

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

class QtDriver final : public WindowDriver {
  public:
    LarkspanWindow& qt() { return *window_; }

    void open(Shell& shell, const Machine& machine, Dialogs& dialogs) override {
        window_ = std::make_unique<LarkspanWindow>(shell, machine, &dialogs);
        window_->show();
    }
    void destroy() override { window_.reset(); }
    bool is_open() const override { return window_ && window_->isVisible(); }
    bool has_core() const override { return window_ != nullptr; }
    WindowPresenter& core() override { return window_->core(); }
    View& view() override { return *window_; }

    void click(Button button) override {
        QTest::mouseClick(window_->button(button), Qt::LeftButton);
    }
    void select_row(std::optional<std::size_t> row) override {
        if (row) {
            window_->listbox->setCurrentRow(static_cast<int>(*row));
        } else {
            window_->listbox->clearSelection();
        }
    }
    void double_click_row(std::size_t row) override {
        const QRect at =
            window_->listbox->visualItemRect(window_->listbox->item(static_cast<int>(row)));
        QTest::mouseDClick(window_->listbox->viewport(), Qt::LeftButton, {}, at.center());
    }
    void close() override {
        window_->close();
        QApplication::processEvents();  // what the close posted
    }
    void set_client_size(Extent size) override { window_->resize(size.width, size.height); }

    void pump() override {
        QApplication::processEvents();
        QTest::qWait(50);  // a posted step may post another
    }
    bool wait_for(const std::function<bool()>& condition) override {
        return QTest::qWaitFor(condition, 10000);
    }
    int visible_windows() const override {
        int count = 0;
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            count += widget->isVisible() ? 1 : 0;
        }
        return count;
    }

    unsigned dpi() const override { return 96; }  // Qt counts in device-independent pixels
    std::string title() const override { return utf8(window_->windowTitle()); }
    Extent client_size() const override { return {window_->width(), window_->height()}; }
    std::string background() const override {
        return utf8(window_->palette().color(QPalette::Window).name());
    }
    std::string text(Part part) const override {
        if (part == Part::field) {
            return utf8(window_->path_entry->text());
        }
        const auto* label = qobject_cast<const QLabel*>(widget(part));
        return label != nullptr ? utf8(label->text()) : std::string();
    }
    TextFace face(Part part) const override { return face_of(*widget(part)); }
    Rect box(Part part) const override { return rect_in(*widget(part), *window_); }
    bool field_read_only() const override { return window_->path_entry->isReadOnly(); }
    int progress() const override { return window_->progress->value(); }
    int progress_minimum() const override { return window_->progress->minimum(); }
    int progress_maximum() const override { return window_->progress->maximum(); }
    std::vector<std::string> rows() const override {
        std::vector<std::string> rows;
        for (int i = 0; i < window_->listbox->count(); ++i) {
            rows.push_back(utf8(window_->listbox->item(i)->text()));
        }
        return rows;
    }
    bool list_enabled() const override { return window_->listbox->isEnabled(); }
    bool list_single_selection() const override {
        return window_->listbox->selectionMode() == QAbstractItemView::SingleSelection;
    }
    bool list_fixed_pitch() const override {
        const QFontMetrics metrics(window_->listbox->font());
        return metrics.horizontalAdvance(QStringLiteral("iiii")) ==
               metrics.horizontalAdvance(QStringLiteral("WWWW"));
    }
    int list_row_height() const override { return window_->listbox->sizeHintForRow(0); }
    int list_inner_height() const override { return window_->listbox->viewport()->height(); }
    bool shown(Part part) const override { return widget(part)->isVisible(); }
    std::vector<std::string> choices() const override {
        std::vector<std::string> names;
        for (int i = 0; i < window_->browser_choice->count(); ++i) {
            names.push_back(utf8(window_->browser_choice->itemText(i)));
        }
        return names;
    }
    std::optional<std::size_t> chosen() const override {
        const int index = window_->browser_choice->currentIndex();
        return index < 0 ? std::nullopt : std::optional<std::size_t>(index);
    }
    void choose(std::size_t index) override {
        // As a pick from the list does: the index changes, then the choice is told.
        QComboBox* choice = window_->browser_choice;
        choice->setCurrentIndex(static_cast<int>(index));
        Q_EMIT choice->activated(static_cast<int>(index));
        pump();
    }
    std::vector<std::string> automatic_choices() const override {
        std::vector<std::string> names;
        for (int i = 0; i < window_->automatic_choice->count(); ++i) {
            names.push_back(utf8(window_->automatic_choice->itemText(i)));
        }
        return names;
    }
    std::optional<std::size_t> automatic_chosen() const override {
        const int index = window_->automatic_choice->currentIndex();
        return index < 0 ? std::nullopt : std::optional<std::size_t>(index);
    }
    void choose_automatic(std::size_t index) override {
        QComboBox* choice = window_->automatic_choice;
        choice->setCurrentIndex(static_cast<int>(index));
        Q_EMIT choice->activated(static_cast<int>(index));
        pump();
    }
    bool automatic_enabled() const override { return window_->automatic_choice->isEnabled(); }
    bool automatic_failing() const override {
        return window_->automatic_state->palette().color(QPalette::WindowText).name() ==
               QString::fromUtf8(look::warning_colour);
    }
    std::string setting_text(Setting setting) const override {
        return utf8(check_box(setting)->text());
    }
    bool ticked(Setting setting) const override { return check_box(setting)->isChecked(); }
    bool enabled(Setting setting) const override { return check_box(setting)->isEnabled(); }
    void click(Setting setting) override {
        QTest::mouseClick(check_box(setting), Qt::LeftButton, {},
                          QPoint(4, check_box(setting)->height() / 2));
        pump();
    }
    Rect box(Setting setting) const override { return rect_in(*check_box(setting), *window_); }
    std::string button_text(Button button) const override {
        return utf8(window_->button(button)->text());
    }
    TextFace button_face(Button button) const override { return face_of(*window_->button(button)); }
    int button_text_width(Button button) const override {
        const QPushButton* made = window_->button(button);
        return made->fontMetrics().horizontalAdvance(made->text());
    }
    Rect box(Button button) const override { return rect_in(*window_->button(button), *window_); }
    bool enabled(Button button) const override { return window_->button(button)->isEnabled(); }
    std::string drawn_colour(Button button, int x, int y) override {
        const QImage image = window_->button(button)->grab().toImage();
        return utf8(image.pixelColor(x, y).name());
    }

  private:
    QWidget* widget(Part part) const {
        switch (part) {
            case Part::heading:
                return window_->findChild<QLabel*>(QStringLiteral("heading"));
            case Part::choice_label:
                return window_->browser_label;
            case Part::choice:
                return window_->browser_choice;
            case Part::automatic_label:
                return window_->findChild<QLabel*>(QStringLiteral("automatic_label"));
            case Part::automatic_choice:
                return window_->automatic_choice;
            case Part::automatic_state:
                return window_->automatic_state;
            case Part::automatic_keep:
                return window_->automatic_keep;
            case Part::label:
                return window_->findChild<QLabel*>(QStringLiteral("label"));
            case Part::field:
                return window_->path_entry;
            case Part::progress:
                return window_->progress;
            case Part::list:
                return window_->listbox;
            case Part::contents:
                return window_->contents_panel;
            case Part::status:
                return window_->status_line;
        }
        return nullptr;
    }

    QCheckBox* check_box(Setting setting) const {
        return setting == Setting::leave_out_caches ? window_->leave_out_caches
                                                    : window_->reopen_browser;
    }

    std::unique_ptr<LarkspanWindow> window_;
};

}  // namespace

std::unique_ptr<WindowDriver> make_qt_driver() {
    return std::make_unique<QtDriver>();
}

LarkspanWindow& qt_window(WindowDriver& driver) {
    return static_cast<QtDriver&>(driver).qt();
}

}  // namespace larkspan::test
