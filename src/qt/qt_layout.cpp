#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSizePolicy>
#include <QVBoxLayout>
#include <algorithm>

#include "core/texts.h"
#include "look/button_looks.h"
#include "look/window_look.h"
#include "qt/qt_window.h"

namespace larkspan {

namespace {

QString qt_text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The look's faces where installed; otherwise the nearest face of the same kind, so the
// character-based sizes still hold.
QFont face(const char* family, int point_size, bool bold, QFont::StyleHint hint) {
    QFont font(qt_text(family), point_size, bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(hint);
    return font;
}

QFont ui_font(int point_size, bool bold = false) {
    return face(look::ui_face, point_size, bold, QFont::SansSerif);
}

// The disabled text: the text colour faded towards the button's background, as an alpha.
QString faded_text_colour() {
    const QColor colour(qt_text(look::button_text_colour));
    const int alpha = (255 * (100 - look::disabled_text_fade_percent) + 50) / 100;
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(alpha);
}

// One flat, coloured button of `design`, whose click runs its command on `app`.
QPushButton* make_button(const ButtonDesign& design, QWidget& parent,
                         const std::function<WindowPresenter&()>& app) {
    auto* button = new QPushButton(qt_text(design.text), &parent);
    const QFont font = ui_font(look::text_points, true);
    const QFontMetrics metrics(font);
    button->setFont(font);
    // Flat, coloured; the darker shade while the pointer is on it or it is pressed, text
    // that fades while disabled.
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background-color: %2; border: none;"
                       " padding: 0px %3px; }"
                       "QPushButton:hover, QPushButton:pressed { background-color: %4; }"
                       "QPushButton:disabled { color: %5; }")
            .arg(qt_text(look::button_text_colour), qt_text(design.background))
            .arg(look::button_padding_x)
            .arg(qt_text(design.active_background), faded_text_colour()));
    // Counted in average characters; a wider stand-in face still shows the whole text.
    const int text_width = std::max(metrics.averageCharWidth() * design.width_chars,
                                    metrics.horizontalAdvance(button->text()));
    button->setFixedSize(text_width + 2 * look::button_padding_x,
                         metrics.height() + 2 * look::button_padding_y);
    button->setAutoDefault(false);
    // Reached by Tab but not focused by a click.
    button->setFocusPolicy(Qt::TabFocus);
    QObject::connect(button, &QPushButton::clicked, &parent,
                     [app, which = design.button] { app().run(which); });
    return button;
}

}  // namespace

void LarkspanWindow::build_ui() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(qt_text(look::window_background)));
    setPalette(palette);
    setAutoFillBackground(true);

    auto* main_frame = new QVBoxLayout(this);
    main_frame->setContentsMargins(look::margin, look::margin, look::margin, look::margin);
    main_frame->setSpacing(0);

    auto* heading = new QLabel(qt_text(text::program_name), this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setFont(ui_font(look::heading_points, true));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(qt_text(look::heading_colour)));
    main_frame->addWidget(heading, 0, Qt::AlignLeft);
    main_frame->addSpacing(look::below_heading);

    main_frame->addSpacing(look::above_buttons);
    for (const int row_number : {1, 2}) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (const auto& design : BUTTONS) {
            if (design.row != row_number) {
                continue;
            }
            QPushButton* made =
                make_button(design, *this, [this]() -> WindowPresenter& { return *core_; });
            row->addSpacing(design.space_left);
            row->addWidget(made);
            row->addSpacing(design.space_right);
            buttons_[static_cast<std::size_t>(design.button)] = made;
        }
        row->addStretch(1);
        main_frame->addLayout(row);
        main_frame->addSpacing(look::below_button_row);
    }

    // The browser's choice at the left (shown with two browsers or more), the settings at the
    // right; each change the user makes goes to the core.
    auto* choices = new QHBoxLayout;
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(0);
    browser_label = new QLabel(qt_text(text::browser_label), this);
    browser_label->setObjectName(QStringLiteral("browser_label"));
    browser_label->setFont(ui_font(look::text_points, true));
    browser_choice = new QComboBox(this);
    browser_choice->setFont(ui_font(look::text_points));
    browser_choice->setFixedSize(
        QFontMetrics(browser_choice->font()).averageCharWidth() * look::choice_width_chars,
        look::choices_height);
    browser_choice->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(browser_choice, &QComboBox::activated, this,
                     [this](int index) { core_->choose_browser(static_cast<std::size_t>(index)); });
    leave_out_caches = new QCheckBox(qt_text(text::leave_out_caches_setting), this);
    reopen_browser = new QCheckBox(qt_text(text::reopen_browser_setting), this);
    for (QCheckBox* setting : {leave_out_caches, reopen_browser}) {
        setting->setFont(ui_font(look::text_points));
        setting->setFixedHeight(look::choices_height);
    }
    QObject::connect(leave_out_caches, &QCheckBox::clicked, this,
                     [this](bool checked) { core_->set_leave_out_caches(checked); });
    QObject::connect(reopen_browser, &QCheckBox::clicked, this,
                     [this](bool checked) { core_->set_reopen_browser(checked); });
    choices->addWidget(browser_label);
    choices->addSpacing(look::after_choice_label);
    choices->addWidget(browser_choice);
    choices->addStretch(1);
    choices->addWidget(leave_out_caches);
    choices->addSpacing(look::between_settings);
    choices->addWidget(reopen_browser);
    main_frame->addLayout(choices);
    main_frame->addSpacing(look::below_choices);

    // Automatic backups: their choice, how they stand beside it, and the keep rules below.
    auto* automatic = new QHBoxLayout;
    automatic->setContentsMargins(0, 0, 0, 0);
    automatic->setSpacing(0);
    auto* automatic_label = new QLabel(qt_text(text::automatic_label), this);
    automatic_label->setObjectName(QStringLiteral("automatic_label"));
    automatic_label->setFont(ui_font(look::text_points, true));
    automatic_choice = new QComboBox(this);
    automatic_choice->setFont(ui_font(look::text_points));
    automatic_choice->setFixedSize(QFontMetrics(automatic_choice->font()).averageCharWidth() *
                                       look::automatic_choice_width_chars,
                                   look::choices_height);
    automatic_choice->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(automatic_choice, &QComboBox::activated, this, [this](int index) {
        core_->choose_automatic(static_cast<std::size_t>(index));
    });
    automatic_state = new QLabel(this);
    automatic_state->setObjectName(QStringLiteral("automatic_state"));
    automatic_state->setFont(ui_font(look::text_points));
    automatic_state->setTextFormat(Qt::PlainText);
    automatic_state->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    automatic->addWidget(automatic_label);
    automatic->addSpacing(look::after_choice_label);
    automatic->addWidget(automatic_choice);
    automatic->addSpacing(look::after_automatic_choice);
    automatic->addWidget(automatic_state, 1);
    main_frame->addLayout(automatic);
    main_frame->addSpacing(look::below_choices);
    automatic_keep = new QLabel(this);
    automatic_keep->setObjectName(QStringLiteral("automatic_keep"));
    automatic_keep->setFont(ui_font(look::status_points));
    automatic_keep->setTextFormat(Qt::PlainText);
    automatic_keep->setFixedHeight(look::keep_line_height);
    main_frame->addWidget(automatic_keep);
    main_frame->addSpacing(look::below_keep_line);

    auto* label = new QLabel(qt_text(text::backup_folder_label), this);
    label->setObjectName(QStringLiteral("label"));
    label->setFont(ui_font(look::text_points, true));
    main_frame->addWidget(label, 0, Qt::AlignLeft);

    main_frame->addSpacing(look::above_field);
    path_entry = new QLineEdit(this);
    path_entry->setReadOnly(true);
    // Selectable with the mouse; passed by Tab, where the focus would select all of it.
    path_entry->setFocusPolicy(Qt::ClickFocus);
    path_entry->setFont(ui_font(look::text_points));
    path_entry->setStyleSheet(
        QStringLiteral("QLineEdit { border: %1px solid %2; background: %3; padding: %4px; }")
            .arg(look::field_border)
            .arg(qt_text(look::field_border_colour), qt_text(look::field_colour))
            .arg(look::field_padding));
    main_frame->addWidget(path_entry);
    main_frame->addSpacing(look::below_field);

    progress = new QProgressBar(this);
    progress->setOrientation(Qt::Horizontal);
    progress->setRange(0, 100);
    progress->setTextVisible(false);
    progress->setFixedHeight(look::progress_height);
    main_frame->addWidget(progress);
    main_frame->addSpacing(look::below_progress);

    listbox = new QListWidget(this);
    listbox->setFont(face(look::list_face, look::text_points, false, QFont::Monospace));
    listbox->setSelectionMode(QAbstractItemView::SingleSelection);
    listbox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows of the list's own height, inside its frame.
    listbox->setMinimumHeight(QFontMetrics(listbox->font()).lineSpacing() *
                                  look::list_rows_at_minimum +
                              2 * listbox->frameWidth());
    main_frame->addWidget(listbox, 1);
    main_frame->addSpacing(look::below_list);

    // The panel: what the selected backup holds, and what can be done with it alone.
    auto* panel = new QHBoxLayout;
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(look::panel_button_gap);
    contents_panel = new QLabel(this);
    contents_panel->setObjectName(QStringLiteral("contents"));
    contents_panel->setFont(ui_font(look::status_points));
    contents_panel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    contents_panel->setWordWrap(true);
    contents_panel->setTextFormat(Qt::PlainText);
    contents_panel->setFixedHeight(QFontMetrics(contents_panel->font()).lineSpacing() *
                                   look::panel_lines);
    contents_panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    panel->addWidget(contents_panel, 1);
    for (const auto& design : BUTTONS) {
        if (design.row == 3) {
            QPushButton* made =
                make_button(design, *this, [this]() -> WindowPresenter& { return *core_; });
            panel->addWidget(made, 0, Qt::AlignTop);
            buttons_[static_cast<std::size_t>(design.button)] = made;
        }
    }
    main_frame->addLayout(panel);
    main_frame->addSpacing(look::below_panel);

    status_line = new QLabel(this);
    status_line->setObjectName(QStringLiteral("status"));
    status_line->setFont(ui_font(look::status_points));
    status_line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    main_frame->addWidget(status_line);
}

}  // namespace larkspan
