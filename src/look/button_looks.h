#pragma once

#include <array>
#include <cstddef>

#include "core/texts.h"
#include "core/view.h"
#include "look/window_look.h"

namespace larkspan {

// How the eight buttons look in every window: their places, widths and colours; the rest
// of the look is in look/window_look.h. Their captions are words, in core/texts.h.

struct ButtonDesign {
    Button button;
    const char* text;  // its caption
    int width_chars;   // in average characters of the button font
    const char* background;
    const char* active_background;  // while pressed or under the pointer
    int space_left;                 // pixels
    int space_right;
    int row;  // 1 or 2 above the list; 3: the panel below it, for the selected backup
};

// In the order they stand in the window, row by row: the order of Tab, too.
inline constexpr std::array<ButtonDesign, 8> BUTTONS{{
    {Button::backup, text::backup_button, 10, "#43a047", "#2e7d32", 0, 4, 1},
    {Button::restore_selected, text::restore_selected_button, 14, "#1e88e5", "#1565c0", 4, 4, 1},
    {Button::restore_latest, text::restore_latest_button, 12, "#3949ab", "#283593", 4, 4, 1},
    {Button::delete_selected, text::delete_selected_button, 14, "#e53935", "#c62828", 0, 4, 2},
    {Button::open_backup, text::open_backup_button, 12, "#757575", "#616161", 4, 4, 2},
    {Button::set_location, text::set_location_button, 12, "#8e24aa", "#6a1b9a", 4, 4, 2},
    {Button::reset_location, text::reset_location_button, 12, "#fb8c00", "#ef6c00", 4, 4, 2},
    {Button::export_bookmarks, text::export_bookmarks_button, 18, "#00897b", "#00695c", 0, 0, 3},
}};

// The windows keep their buttons by Button's value and make them in this order.
constexpr bool buttons_in_command_order() {
    for (std::size_t i = 0; i < BUTTONS.size(); ++i) {
        if (static_cast<std::size_t>(BUTTONS[i].button) != i) {
            return false;
        }
    }
    return true;
}
static_assert(buttons_in_command_order(), "BUTTONS[i] is the button of Button(i)");

}  // namespace larkspan
