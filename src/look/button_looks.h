#pragma once

#include <array>

#include "core/larkspan.h"
#include "core/view.h"
#include "look/window_look.h"

namespace larkspan {

// The look of the seven buttons, as every window shows them; the rest of the look is in
// look/window_look.h.

struct ButtonDesign {
    Button button;
    const char* text;
    int width_chars;  // in average characters of the button font
    const char* background;
    const char* active_background;  // while pressed or under the pointer
    int space_left;                 // pixels
    int space_right;
    int row;  // 1 or 2
    void (Larkspan::*command)();
};

inline constexpr std::array<ButtonDesign, 7> BUTTONS{{
    {Button::backup, "Backup", 10, "#43a047", "#2e7d32", 0, 4, 1, &Larkspan::backup},
    {Button::restore_selected, "Restore Selected", 14, "#1e88e5", "#1565c0", 4, 4, 1,
     &Larkspan::restore_selected},
    {Button::restore_latest, "Restore Latest", 12, "#3949ab", "#283593", 4, 4, 1,
     &Larkspan::restore_latest},
    {Button::delete_selected, "Delete Selected", 14, "#e53935", "#c62828", 0, 4, 2,
     &Larkspan::delete_selected},
    {Button::open_backup, "Open Backup", 12, "#757575", "#616161", 4, 4, 2,
     &Larkspan::open_backup_folder},
    {Button::set_location, "Set Location", 12, "#8e24aa", "#6a1b9a", 4, 4, 2,
     &Larkspan::set_backup_location},
    {Button::reset_location, "Reset Default", 12, "#fb8c00", "#ef6c00", 4, 4, 2,
     &Larkspan::reset_backup_location},
}};

}  // namespace larkspan
