#pragma once

// The window's look beyond the buttons' own table: colours, faces, point sizes, and
// distances in pixels at 96 DPI (scaled for the monitor where they are used).
#include <windows.h>

#include "core/buttons.h"
#include "win32/colour.h"

namespace larkspan::win32 {

inline constexpr COLORREF background_colour = colour(WINDOW_BACKGROUND);
inline constexpr COLORREF heading_colour = colour("#111111");
inline constexpr COLORREF field_border_colour = colour("#7a7a7a");
inline constexpr COLORREF field_colour = colour("#ffffff");
inline constexpr COLORREF button_text_colour = colour("#ffffff");
// How far a disabled button's text goes from white towards its background.
inline constexpr int disabled_text_fade_percent = 57;

constexpr bool designs_well_formed() {
    if (!parse_colour(WINDOW_BACKGROUND)) {
        return false;
    }
    for (const auto& design : BUTTONS) {
        if (!parse_colour(design.background) || !parse_colour(design.active_background)) {
            return false;
        }
    }
    return true;
}
static_assert(designs_well_formed(), "every design colour is #rrggbb");

// The faces asked for; fonts.h finds stand-ins where they are missing.
inline constexpr const wchar_t* ui_face = L"Segoe UI";
inline constexpr const wchar_t* list_face = L"Consolas";
inline constexpr int heading_points = 12;
inline constexpr int text_points = 9;  // buttons, the label, the path field, the list
inline constexpr int status_points = 8;

// Distances at 96 DPI.
inline constexpr int margin = 10;
inline constexpr int below_heading = 6;
inline constexpr int above_buttons = 4;
inline constexpr int below_button_row = 6;
inline constexpr int above_field = 2;
inline constexpr int below_field = 6;
inline constexpr int below_progress = 6;
inline constexpr int below_list = 6;
inline constexpr int button_padding_x = 4;  // each side of the text, beyond the width in characters
inline constexpr int button_padding_y = 3;
inline constexpr int field_padding = 2;  // inside the border, around the text
inline constexpr int field_border = 1;
inline constexpr int progress_height = 16;
inline constexpr int list_rows_at_minimum = 10;

}  // namespace larkspan::win32
