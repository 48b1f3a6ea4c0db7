/*
 * Builds the widget tree of the main window on `root`: two rows of coloured buttons, the backup
 * path, a progress bar, the backup list and a status line. The buttons come from two constant
 * tables, whose member pointers tell button_row which Larkspan field to fill and which command a
 * click runs. The path, progress and status widgets are fed through bound values, so other code
 * changes them by setting the value. The constructor calls build_ui before its first
 * refresh_backup_list, which needs `listbox` to exist.
 */
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <array>

#include "window/larkspan.h"

namespace larkspan {

namespace {

const char* const window_background = "#f3f3f3";

// One button as data. `member` and `command` are pointers to members, so the tables can be
// constants with no Larkspan object at hand; button_row applies them to the one it is given.
struct ButtonLook {
    QPushButton* Larkspan::*member;
    const char* text;
    int width_chars;
    const char* background;
    const char* active_background;
    int space_left;
    int space_right;
    void (Larkspan::*command)();
};

// Laid out left to right in table order. The gap between neighbours is one's right space plus the
// next one's left space, 4 + 4 = 8 pixels; the first has 0 on the left, so it lines up with the
// heading.
constexpr std::array<ButtonLook, 3> first_row{{
    {&Larkspan::backup_btn, "Backup", 10, "#43a047", "#2e7d32", 0, 4, &Larkspan::backup},
    {&Larkspan::restore_selected_btn, "Restore Selected", 14, "#1e88e5", "#1565c0", 4, 4,
     &Larkspan::restore_selected},
    {&Larkspan::restore_latest_btn, "Restore Latest", 12, "#3949ab", "#283593", 4, 4,
     &Larkspan::restore_latest},
}};

constexpr std::array<ButtonLook, 4> second_row{{
    {&Larkspan::delete_btn, "Delete Selected", 14, "#e53935", "#c62828", 0, 4,
     &Larkspan::delete_selected},
    {&Larkspan::open_btn, "Open Backup", 12, "#757575", "#616161", 4, 4,
     &Larkspan::open_backup_folder},
    {&Larkspan::set_location_btn, "Set Location", 12, "#8e24aa", "#6a1b9a", 4, 4,
     &Larkspan::set_backup_location},
    {&Larkspan::reset_location_btn, "Reset Default", 12, "#fb8c00", "#ef6c00", 4, 4,
     &Larkspan::reset_backup_location},
}};

// "Segoe UI" and "Consolas" where installed; otherwise the nearest face of the same kind,
// so the character-based sizes still hold.
QFont ui_font(const char* family, int point_size, bool bold, QFont::StyleHint hint) {
    QFont font(QString::fromUtf8(family), point_size, bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(hint);
    return font;
}

QFont segoe(int point_size, bool bold = false) {
    return ui_font("Segoe UI", point_size, bold, QFont::SansSerif);
}

// A template because the rows differ in length. The layout returned has no parent yet: the caller
// must add it to another layout, which then owns it. The buttons belong to `parent` from the
// start.
template <std::size_t N>
QHBoxLayout* button_row(Larkspan& app, QWidget& parent, const std::array<ButtonLook, N>& buttons) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QFont font = segoe(9, true);
    const QFontMetrics metrics(font);
    for (const auto& look : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(look.text), &parent);
        button->setFont(font);
        // Flat, coloured; the darker shade while the pointer is on it or it is pressed,
        // white text that greys out while disabled.
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: white; background-color: %1; border: none;"
                           " padding: 1px 4px; }"
                           "QPushButton:hover, QPushButton:pressed { background-color: %2; }"
                           "QPushButton:disabled { color: rgba(255, 255, 255, 110); }")
                .arg(QString::fromUtf8(look.background),
                     QString::fromUtf8(look.active_background)));
        // Counted in average characters; a wider stand-in face still shows the whole text.
        const int text_width = std::max(metrics.averageCharWidth() * look.width_chars,
                                        metrics.horizontalAdvance(button->text()));
        // The 8 pixels are the style's padding, 4 on each side. With an average character of 6
        // pixels, "Backup" gets 10 * 6 + 8 = 68, unless its text is wider than 60.
        button->setFixedSize(text_width + 8, metrics.height() + 6);
        button->setAutoDefault(false);
        // Reached by Tab but not focused by a click.
        button->setFocusPolicy(Qt::TabFocus);
        // `parent` is the context object, so the connection ends with it. `app` is held by
        // reference and must be alive for every click.
        QObject::connect(button, &QPushButton::clicked, &parent,
                         [&app, command = look.command] { (app.*command)(); });
        row->addSpacing(look.space_left);
        row->addWidget(button);
        row->addSpacing(look.space_right);
        // Fills the Larkspan field named in the table, such as backup_btn; it stays null until
        // this runs.
        app.*look.member = button;
    }
    // Takes up the spare width, so the buttons stay together at the left.
    row->addStretch(1);
    return row;
}

}  // namespace

void Larkspan::build_ui() {
    // A copy is changed in one role and set back, which leaves the other palette colours as they
    // were.
    QPalette palette = root.palette();
    palette.setColor(QPalette::Window, QColor(QString::fromUtf8(window_background)));
    root.setPalette(palette);
    root.setAutoFillBackground(true);

    // Becomes the layout of `root`. Its own spacing is 0, so each vertical gap below is an
    // explicit addSpacing; the 6 and 4 after the heading add up to 10 pixels.
    auto* main_frame = new QVBoxLayout(&root);
    main_frame->setContentsMargins(10, 10, 10, 10);
    main_frame->setSpacing(0);

    auto* heading = new QLabel(QString::fromUtf8(APP_TITLE), &root);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setFont(segoe(12, true));
    heading->setStyleSheet(QStringLiteral("color: #111111;"));
    main_frame->addWidget(heading, 0, Qt::AlignLeft);
    main_frame->addSpacing(6);

    main_frame->addSpacing(4);
    main_frame->addLayout(button_row(*this, root, first_row));
    main_frame->addSpacing(6);
    main_frame->addLayout(button_row(*this, root, second_row));
    main_frame->addSpacing(6);

    auto* label = new QLabel(QStringLiteral("Backup Folder:"), &root);
    label->setFont(segoe(9, true));
    main_frame->addWidget(label, 0, Qt::AlignLeft);

    main_frame->addSpacing(2);
    path_entry = new QLineEdit(&root);
    path_entry->setReadOnly(true);
    // Selectable with the mouse; passed by Tab, where the focus would select all of it.
    path_entry->setFocusPolicy(Qt::ClickFocus);
    path_entry->setFont(segoe(9));
    path_entry->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #7a7a7a; background: white; }"));
    // setText leaves the cursor at the end, which would scroll a long path to its tail; moving it
    // to 0 shows the path from its beginning.
    path_var.bind([this](const QString& text) {
        path_entry->setText(text);
        path_entry->setCursorPosition(0);
    });
    main_frame->addWidget(path_entry);
    main_frame->addSpacing(6);

    progress = new QProgressBar(&root);
    progress->setOrientation(Qt::Horizontal);
    progress->setRange(0, 100);
    progress->setTextVisible(false);
    // QProgressBar ignores a value outside its range and would keep the old one; clamped, 120
    // shows as 100 and -5 as 0.
    progress_var.bind([this](const int& value) { progress->setValue(std::clamp(value, 0, 100)); });
    main_frame->addWidget(progress);
    main_frame->addSpacing(6);

    listbox = new QListWidget(&root);
    listbox->setFont(ui_font("Consolas", 9, false, QFont::Monospace));
    // get_selected_backup_path reads only the first selected index, so the list must not allow
    // more than one.
    listbox->setSelectionMode(QAbstractItemView::SingleSelection);
    listbox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listbox->setMinimumHeight(QFontMetrics(listbox->font()).lineSpacing() * 3);
    // The only widget with a stretch factor: extra window height goes to the list.
    main_frame->addWidget(listbox, 1);
    main_frame->addSpacing(6);

    auto* status = new QLabel(&root);
    status->setObjectName(QStringLiteral("status"));
    status->setFont(segoe(8));
    status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The label has no field in Larkspan, so the lambda keeps a copy of the pointer; `root` owns
    // the label itself.
    status_var.bind([status](const QString& text) { status->setText(text); });
    main_frame->addWidget(status);
}

// Listed by hand, apart from the tables: a new button needs a table entry and a place here. Before
// build_ui these pointers are all null.
std::vector<QPushButton*> Larkspan::buttons() const {
    return {backup_btn, restore_selected_btn, restore_latest_btn, delete_btn,
            open_btn,   set_location_btn,     reset_location_btn};
}

}  // namespace larkspan
