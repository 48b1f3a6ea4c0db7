#include <gtest/gtest.h>

#include "look/button_looks.h"
#include "win32/colour.h"
#include "win32/flat_button.h"
#include "win32/gdi.h"
#include "win32/palette.h"

namespace larkspan::win32 {
namespace {

struct Drawn {
    COLORREF fill;  // inside, left of the text
    COLORREF edge;  // the outermost pixel
};

// Paints a button of `design` into a bitmap, as WM_DRAWITEM asks for it.
Drawn draw(const ButtonDesign& design, const Palette& palette, bool hot, UINT state) {
    constexpr int width = 80;
    constexpr int height = 24;
    const WindowDc screen(nullptr);
    const HDC memory = CreateCompatibleDC(screen.get());
    const GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.get(), width, height));
    Drawn drawn{};
    {
        const Selected selected(memory, bitmap.get());
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = state;
        item.hDC = memory;
        item.rcItem = {0, 0, width, height};
        paint_flat_button(item, design, hot, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)),
                          palette);
        drawn = {GetPixel(memory, 3, height / 2), GetPixel(memory, 0, height / 2)};
    }
    DeleteDC(memory);
    return drawn;
}

TEST(FlatButton, DrawsTheDesignsColoursOrInHighContrastTheSystems) {
    const ButtonDesign& design = BUTTONS[0];
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF frame = GetSysColor(COLOR_BTNTEXT);
    struct Case {
        const char* what;
        bool high_contrast;
        bool hot;
        UINT state;
        Drawn drawn;
    };
    const Case cases[] = {
        {"design", false, false, 0, {colour(design.background), colour(design.background)}},
        {"design, under the pointer",
         false,
         true,
         0,
         {colour(design.active_background), colour(design.active_background)}},
        {"design, pressed",
         false,
         false,
         ODS_SELECTED,
         {colour(design.active_background), colour(design.active_background)}},
        {"high contrast", true, false, 0, {face, frame}},
        {"high contrast, under the pointer", true, true, 0, {highlight, frame}},
        {"high contrast, disabled", true, false, ODS_DISABLED, {face, frame}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Drawn drawn = draw(design, Palette::for_theme(c.high_contrast), c.hot, c.state);
        EXPECT_EQ(drawn.fill, c.drawn.fill);
        EXPECT_EQ(drawn.edge, c.drawn.edge);
    }
}

TEST(FlatButton, TextInTheSystemsColoursInHighContrast) {
    const Palette system = Palette::of_system();
    for (const auto& design : BUTTONS) {
        SCOPED_TRACE(design.text);
        EXPECT_EQ(system.button(design, false, false).text, GetSysColor(COLOR_BTNTEXT));
        EXPECT_EQ(system.button(design, true, false).text, GetSysColor(COLOR_HIGHLIGHTTEXT));
        EXPECT_EQ(system.button(design, false, true).text, GetSysColor(COLOR_GRAYTEXT));
        // The design's: white, faded towards the fill while disabled.
        const Palette designed = Palette::of_design();
        EXPECT_EQ(designed.button(design, false, false).text, RGB(255, 255, 255));
        EXPECT_EQ(designed.button(design, false, true).text,
                  blend(RGB(255, 255, 255), colour(design.background), 57));
    }
}

}  // namespace
}  // namespace larkspan::win32
