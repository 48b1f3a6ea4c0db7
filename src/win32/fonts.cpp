#include "win32/fonts.h"

#include <array>
#include <stdexcept>

#include "core/texts.h"
#include "look/window_look.h"
#include "win32/win32_text.h"

namespace larkspan::win32 {

namespace {

// Common faces of each pitch, tried in turn where the wanted one is missing: Windows'
// own, then those of the systems Wine runs on.
constexpr std::array<const wchar_t*, 6> proportional_stand_ins{
    L"Tahoma", L"Microsoft Sans Serif", L"Arial", L"DejaVu Sans", L"Liberation Sans", L"Noto Sans"};
constexpr std::array<const wchar_t*, 6> monospace_stand_ins{L"Cascadia Mono",   L"Lucida Console",
                                                            L"Courier New",     L"DejaVu Sans Mono",
                                                            L"Liberation Mono", L"Noto Sans Mono"};

LOGFONTW font_query(const std::wstring& face) {
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    if (face.size() < LF_FACESIZE) {
        face.copy(query.lfFaceName, face.size());
    }
    return query;
}

int CALLBACK note_found(const LOGFONTW* /*font*/, const TEXTMETRICW* /*metrics*/, DWORD /*type*/,
                        LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;  // one is enough
}

struct PitchSearch {
    BYTE pitch;  // FIXED_PITCH or VARIABLE_PITCH
    std::wstring true_type;
    std::wstring any;
};

int CALLBACK note_pitch(const LOGFONTW* font, const TEXTMETRICW* /*metrics*/, DWORD type,
                        LPARAM search_address) {
    auto& search = *reinterpret_cast<PitchSearch*>(search_address);
    // Faces starting with '@' are the same families set for vertical writing; symbol
    // faces have no letters.
    if ((font->lfPitchAndFamily & 0x3) != search.pitch || font->lfFaceName[0] == L'@' ||
        font->lfCharSet == SYMBOL_CHARSET) {
        return 1;
    }
    if (search.any.empty()) {
        search.any = font->lfFaceName;
    }
    if ((type & TRUETYPE_FONTTYPE) != 0) {
        search.true_type = font->lfFaceName;
        return 0;
    }
    return 1;
}

std::wstring message_box_face() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        return {};
    }
    return metrics.lfMessageFont.lfFaceName;
}

}  // namespace

bool face_installed(HDC dc, const std::wstring& face) {
    if (face.empty() || face.size() >= LF_FACESIZE) {
        return false;
    }
    LOGFONTW query = font_query(face);
    bool found = false;
    EnumFontFamiliesExW(dc, &query, note_found, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

std::wstring any_face_of_pitch(HDC dc, Pitch pitch) {
    LOGFONTW query = font_query({});
    PitchSearch search{pitch == Pitch::fixed ? BYTE{FIXED_PITCH} : BYTE{VARIABLE_PITCH}, {}, {}};
    EnumFontFamiliesExW(dc, &query, note_pitch, reinterpret_cast<LPARAM>(&search), 0);
    return search.true_type.empty() ? search.any : search.true_type;
}

std::wstring choose_face(HDC dc, const std::wstring& wanted, Pitch pitch) {
    if (face_installed(dc, wanted)) {
        return wanted;
    }
    if (pitch == Pitch::proportional) {
        const std::wstring system_face = message_box_face();
        if (face_installed(dc, system_face)) {
            return system_face;
        }
    }
    const auto& stand_ins =
        pitch == Pitch::proportional ? proportional_stand_ins : monospace_stand_ins;
    for (const wchar_t* face : stand_ins) {
        if (face_installed(dc, face)) {
            return face;
        }
    }
    return any_face_of_pitch(dc, pitch);
}

Font make_font(const std::wstring& face, Pitch pitch, int points, bool bold, UINT dpi) {
    LOGFONTW wanted = font_query(face);
    wanted.lfHeight = -MulDiv(points, static_cast<int>(dpi), 72);
    wanted.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    wanted.lfQuality = CLEARTYPE_QUALITY;
    wanted.lfPitchAndFamily =
        pitch == Pitch::fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS;
    Font font(CreateFontIndirectW(&wanted));
    if (font.get() == nullptr) {
        throw std::runtime_error(text::cannot_create_fonts);
    }
    return font;
}

WindowFonts WindowFonts::for_dpi(UINT dpi) {
    const WindowDc screen(nullptr);
    const std::wstring ui = choose_face(screen.get(), widen(look::ui_face), Pitch::proportional);
    const std::wstring mono = choose_face(screen.get(), widen(look::list_face), Pitch::fixed);
    constexpr auto proportional = Pitch::proportional;
    return {
        make_font(ui, proportional, look::heading_points, true, dpi),
        make_font(ui, proportional, look::text_points, true, dpi),
        make_font(ui, proportional, look::text_points, false, dpi),
        make_font(mono, Pitch::fixed, look::text_points, false, dpi),
        make_font(ui, proportional, look::status_points, false, dpi),
    };
}

}  // namespace larkspan::win32
