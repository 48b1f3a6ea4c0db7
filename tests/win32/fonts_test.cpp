#include <gtest/gtest.h>

#include <string>

#include "win32/fonts.h"
#include "win32/gdi.h"

namespace larkspan::win32 {
namespace {

int text_width(HDC dc, HFONT font, const std::wstring& text) {
    const Selected selected(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

LOGFONTW description(const Font& font) {
    LOGFONTW described{};
    GetObjectW(font.get(), sizeof(described), &described);
    return described;
}

TEST(Fonts, AMissingFaceGetsAnInstalledStandInOfItsPitch) {
    const WindowDc screen(nullptr);
    const std::wstring missing = L"No Such Face For Larkspan";
    ASSERT_FALSE(face_installed(screen.get(), missing));

    const std::wstring proportional = choose_face(screen.get(), missing, Pitch::proportional);
    EXPECT_TRUE(face_installed(screen.get(), proportional));
    const std::wstring fixed = choose_face(screen.get(), missing, Pitch::fixed);
    EXPECT_TRUE(face_installed(screen.get(), fixed));

    // The stand-in for a monospace face really is one: every character equally wide.
    const Font mono = make_font(fixed, Pitch::fixed, 9, false, 96);
    EXPECT_EQ(text_width(screen.get(), mono.get(), L"iiiiiiii"),
              text_width(screen.get(), mono.get(), L"WWWWWWWW"));
    const Font any =
        make_font(any_face_of_pitch(screen.get(), Pitch::fixed), Pitch::fixed, 9, false, 96);
    EXPECT_EQ(text_width(screen.get(), any.get(), L"iiiiiiii"),
              text_width(screen.get(), any.get(), L"WWWWWWWW"));
}

TEST(Fonts, AnInstalledFaceIsKept) {
    const WindowDc screen(nullptr);
    for (const Pitch pitch : {Pitch::proportional, Pitch::fixed}) {
        const std::wstring present = any_face_of_pitch(screen.get(), pitch);
        ASSERT_FALSE(present.empty());
        EXPECT_EQ(choose_face(screen.get(), present, Pitch::fixed), present);
        EXPECT_EQ(choose_face(screen.get(), present, Pitch::proportional), present);
    }
    // A proportional face that is not fixed pitch.
    const std::wstring proportional = any_face_of_pitch(screen.get(), Pitch::proportional);
    const Font font = make_font(proportional, Pitch::proportional, 9, false, 96);
    EXPECT_NE(text_width(screen.get(), font.get(), L"iiiiiiii"),
              text_width(screen.get(), font.get(), L"WWWWWWWW"));
}

TEST(Fonts, SizedInPointsForTheDpi) {
    struct Case {
        int points;
        UINT dpi;
        bool bold;
        LONG height;  // negative: the character height, in pixels
    };
    const Case cases[] = {
        {9, 96, false, -12}, {12, 96, true, -16}, {9, 144, true, -18}, {8, 192, false, -21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        const LOGFONTW made =
            description(make_font(L"", Pitch::proportional, c.points, c.bold, c.dpi));
        EXPECT_EQ(made.lfHeight, c.height);
        EXPECT_EQ(made.lfWeight, c.bold ? FW_BOLD : FW_NORMAL);
    }
    const WindowFonts fonts = WindowFonts::for_dpi(144);
    EXPECT_EQ(description(fonts.heading).lfHeight, -24);
    EXPECT_EQ(description(fonts.status).lfHeight, -16);
}

}  // namespace
}  // namespace larkspan::win32
