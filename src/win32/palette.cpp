#include "win32/palette.h"

#include <commctrl.h>

#include "win32/win32_look.h"

namespace larkspan::win32 {

ButtonColours Palette::button(const ButtonDesign& design, bool active, bool disabled) const {
    if (high_contrast) {
        // A framed system button, highlighted while active, as the theme draws its own.
        const bool highlighted = active && !disabled;
        return {GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_BTNFACE),
                GetSysColor(disabled      ? COLOR_GRAYTEXT
                            : highlighted ? COLOR_HIGHLIGHTTEXT
                                          : COLOR_BTNTEXT),
                GetSysColor(COLOR_BTNTEXT)};
    }
    const COLORREF fill =
        colour(active && !disabled ? design.active_background : design.background);
    return {fill,
            disabled ? blend(button_text_colour, fill, look::disabled_text_fade_percent)
                     : button_text_colour,
            std::nullopt};
}

Palette Palette::of_design() {
    // The list keeps the system's window colours, as a plain list box has them.
    return {false,
            background_colour,
            heading_colour,
            GetSysColor(COLOR_WINDOWTEXT),
            field_colour,
            GetSysColor(COLOR_WINDOWTEXT),
            field_border_colour,
            GetSysColor(COLOR_WINDOW),
            GetSysColor(COLOR_WINDOWTEXT),
            CLR_DEFAULT,
            CLR_DEFAULT,
            warning_colour};
}

Palette Palette::of_system() {
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    return {true,   window, text,   text, window,
            text,   text,   window, text, GetSysColor(COLOR_HIGHLIGHT),
            window, text};
}

bool high_contrast_on() {
    HIGHCONTRASTW state{};
    state.cbSize = sizeof(state);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(state), &state, 0) != FALSE &&
           (state.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace larkspan::win32
