#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/buttons.h"
#include "qt/larkspan_window.h"

namespace larkspan {

namespace {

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

// One flat, coloured button of `design`, whose click runs its command on `app`.
QPushButton* make_button(const ButtonDesign& design, QWidget& parent,
                         const std::function<Larkspan&()>& app) {
    auto* button = new QPushButton(QString::fromUtf8(design.text), &parent);
    const QFont font = segoe(9, true);
    const QFontMetrics metrics(font);
    button->setFont(font);
    // Flat, coloured; the darker shade while the pointer is on it or it is pressed,
    // white text that greys out while disabled.
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background-color: %1; border: none;"
                       " padding: 1px 4px; }"
                       "QPushButton:hover, QPushButton:pressed { background-color: %2; }"
                       "QPushButton:disabled { color: rgba(255, 255, 255, 110); }")
            .arg(QString::fromUtf8(design.background),
                 QString::fromUtf8(design.active_background)));
    // Counted in average characters; a wider stand-in face still shows the whole text.
    const int text_width = std::max(metrics.averageCharWidth() * design.width_chars,
                                    metrics.horizontalAdvance(button->text()));
    button->setFixedSize(text_width + 8, metrics.height() + 6);
    button->setAutoDefault(false);
    // Reached by Tab but not focused by a click.
    button->setFocusPolicy(Qt::TabFocus);
    QObject::connect(button, &QPushButton::clicked, &parent,
                     [app, command = design.command] { (app().*command)(); });
    return button;
}

}  // namespace

void LarkspanWindow::build_ui() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(QString::fromUtf8(WINDOW_BACKGROUND)));
    setPalette(palette);
    setAutoFillBackground(true);

    auto* main_frame = new QVBoxLayout(this);
    main_frame->setContentsMargins(10, 10, 10, 10);
    main_frame->setSpacing(0);

    auto* heading = new QLabel(QString::fromUtf8(APP_TITLE), this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setFont(segoe(12, true));
    heading->setStyleSheet(QStringLiteral("color: #111111;"));
    main_frame->addWidget(heading, 0, Qt::AlignLeft);
    main_frame->addSpacing(6);

    // The two button rows: 4 above the first, 6 below each.
    main_frame->addSpacing(4);
    for (const int row_number : {1, 2}) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (const auto& design : BUTTONS) {
            if (design.row != row_number) {
                continue;
            }
            QPushButton* made =
                make_button(design, *this, [this]() -> Larkspan& { return *core_; });
            row->addSpacing(design.space_left);
            row->addWidget(made);
            row->addSpacing(design.space_right);
            buttons_[static_cast<std::size_t>(design.button)] = made;
        }
        row->addStretch(1);
        main_frame->addLayout(row);
        main_frame->addSpacing(6);
    }

    auto* label = new QLabel(QStringLiteral("Backup Folder:"), this);
    label->setFont(segoe(9, true));
    main_frame->addWidget(label, 0, Qt::AlignLeft);

    main_frame->addSpacing(2);
    path_entry = new QLineEdit(this);
    path_entry->setReadOnly(true);
    // Selectable with the mouse; passed by Tab, where the focus would select all of it.
    path_entry->setFocusPolicy(Qt::ClickFocus);
    path_entry->setFont(segoe(9));
    path_entry->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid #7a7a7a; background: white; }"));
    main_frame->addWidget(path_entry);
    main_frame->addSpacing(6);

    progress = new QProgressBar(this);
    progress->setOrientation(Qt::Horizontal);
    progress->setRange(0, 100);
    progress->setTextVisible(false);
    main_frame->addWidget(progress);
    main_frame->addSpacing(6);

    listbox = new QListWidget(this);
    listbox->setFont(ui_font("Consolas", 9, false, QFont::Monospace));
    listbox->setSelectionMode(QAbstractItemView::SingleSelection);
    listbox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listbox->setMinimumHeight(QFontMetrics(listbox->font()).lineSpacing() * 3);
    main_frame->addWidget(listbox, 1);
    main_frame->addSpacing(6);

    status_line = new QLabel(this);
    status_line->setObjectName(QStringLiteral("status"));
    status_line->setFont(segoe(8));
    status_line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    main_frame->addWidget(status_line);
}

}  // namespace larkspan
