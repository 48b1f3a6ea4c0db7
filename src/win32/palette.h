#pragma once

// The colours the window draws with: the design's, or in a high-contrast theme the
// system's own, so every part stays readable in the colours the user chose.
#include <windows.h>

#include <optional>

#include "look/button_looks.h"

namespace larkspan::win32 {

struct ButtonColours {
    COLORREF fill;
    COLORREF text;
    std::optional<COLORREF> border;  // drawn one pixel wide inside the button's edge
    bool operator==(const ButtonColours&) const = default;
};

struct Palette {
    bool high_contrast = false;
    COLORREF background;  // the window, the heading and label, the status line
    COLORREF heading;
    COLORREF text;
    COLORREF field;
    COLORREF field_text;
    COLORREF field_border;
    COLORREF list;
    COLORREF list_text;
    // The progress bar's colours, or CLR_DEFAULT for the visual style's own.
    COLORREF bar;
    COLORREF bar_background;
    COLORREF warning;  // what fails: automatic backups that stopped working

    // A button of `design`: `active` while pressed or under the pointer.
    ButtonColours button(const ButtonDesign& design, bool active, bool disabled) const;

    static Palette of_design();
    // The system's colours of the moment (GetSysColor), as a high-contrast theme sets them.
    static Palette of_system();
    static Palette for_theme(bool high_contrast) {
        return high_contrast ? of_system() : of_design();
    }
};

// Whether the user has a high-contrast theme on; false where the system cannot say.
bool high_contrast_on();

}  // namespace larkspan::win32
