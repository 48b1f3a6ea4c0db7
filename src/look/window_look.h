#pragma once

// How every window looks, beyond each button's own colours and width (look/button_looks.h):
// its size, colours as "#rrggbb", faces, point sizes, and distances in pixels at 96 DPI,
// which each window scales for its screen. No toolkit types here: each window turns these
// into its own. No words either: those are the core's (core/texts.h).
namespace larkspan::look {

// The window's client area at its smallest, unless its controls need more: 430 high before
// the row of the browser's choice and the settings came, that row's height more, and the
// rows of automatic backups (their choice, then the line of the keep rules) more again.
inline constexpr int window_width = 620;
inline constexpr int window_height = 562;

inline constexpr const char* window_background = "#f3f3f3";
inline constexpr const char* heading_colour = "#111111";
inline constexpr const char* warning_colour = "#b3261e";
inline constexpr const char* field_border_colour = "#7a7a7a";
inline constexpr const char* field_colour = "#ffffff";
inline constexpr const char* button_text_colour = "#ffffff";
// How far a disabled button's text goes from its colour towards the button's background.
inline constexpr int disabled_text_fade_percent = 57;

// The faces asked for; where one is missing, each window finds a stand-in of the same
// pitch, so sizes counted in characters still fit.
inline constexpr const char* ui_face = "Segoe UI";
inline constexpr const char* list_face = "Consolas";  // fixed pitch
inline constexpr int heading_points = 12;             // bold
inline constexpr int text_points = 9;  // the buttons and the label (bold), the field, the list
inline constexpr int status_points = 8;

// Distances, top to bottom.
inline constexpr int margin = 10;  // all round the window
inline constexpr int below_heading = 6;
inline constexpr int above_buttons = 4;
inline constexpr int below_button_row = 6;
// The row between the buttons and the label: the browser's choice (its label, then the
// choice) at the left where there are several browsers, the two settings at the right.
inline constexpr int choices_height = 24;
inline constexpr int below_choices = 6;
inline constexpr int after_choice_label = 4;
inline constexpr int choice_width_chars = 24;  // in average characters of the text font
inline constexpr int between_settings = 12;
// The row below it: "Automatic backups:", their choice, and beside it how they stand (in
// the warning colour while they fail); then the line of the keep rules in the status face.
inline constexpr int automatic_choice_width_chars = 12;
inline constexpr int after_automatic_choice = 10;
inline constexpr int keep_line_height = 16;
inline constexpr int below_keep_line = 6;
inline constexpr int above_field = 2;
inline constexpr int below_field = 6;
inline constexpr int below_progress = 6;
inline constexpr int below_list = 6;
// The panel below the list: what the selected backup holds, in this many lines of the
// status face, beside its button.
inline constexpr int panel_lines = 3;
inline constexpr int panel_button_gap = 8;  // between the panel's text and its button
inline constexpr int below_panel = 6;
// Each side of a button's text, beyond its width in characters and one line of text.
inline constexpr int button_padding_x = 4;
inline constexpr int button_padding_y = 3;
inline constexpr int field_padding = 2;  // inside the field's border, around the text
inline constexpr int field_border = 1;
inline constexpr int progress_height = 16;
// The list shows at least this many rows at the window's smallest size.
inline constexpr int list_rows_at_minimum = 10;

}  // namespace larkspan::look
