/*
 * Turns the design's colour strings into COLORREF constants for the painting code, and stops the
 * build if one of them, or a button's background, cannot be parsed.
 */
#pragma once

// The window's look (look/window_look.h, look/button_looks.h) in the system's own terms: COLORREFs.
// The design's colours are checked at compile time here.
#include <windows.h>

#include "look/button_looks.h"
#include "look/window_look.h"
#include "win32/colour.h"

namespace larkspan::win32 {

inline constexpr COLORREF background_colour = colour(look::window_background);
inline constexpr COLORREF heading_colour = colour(look::heading_colour);
inline constexpr COLORREF field_border_colour = colour(look::field_border_colour);
inline constexpr COLORREF field_colour = colour(look::field_colour);
inline constexpr COLORREF button_text_colour = colour(look::button_text_colour);
inline constexpr COLORREF warning_colour = colour(look::warning_colour);

// Runs at compile time, through the static_assert below. The window's colours are listed by hand,
// so a new one must be added to the list to be checked; buttons are picked up from BUTTONS by
// themselves.
constexpr bool designs_well_formed() {
    for (const char* fixed :
         {look::window_background, look::heading_colour, look::field_border_colour,
          look::field_colour, look::button_text_colour, look::warning_colour}) {
        if (!parse_colour(fixed)) {
            return false;
        }
    }
    for (const auto& design : BUTTONS) {
        if (!parse_colour(design.background) || !parse_colour(design.active_background)) {
            return false;
        }
    }
    return true;
}
static_assert(designs_well_formed(), "every design colour is #rrggbb");

}  // namespace larkspan::win32
