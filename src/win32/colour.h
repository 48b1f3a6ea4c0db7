#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

namespace larkspan::win32 {

// "#rrggbb", as the designs give colours, to a COLORREF; nothing for anything else.
constexpr std::optional<COLORREF> parse_colour(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : text.substr(1)) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return RGB((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

// A design colour. The designs are checked at compile time (win32_look.h), so the black
// stand-in is never seen.
constexpr COLORREF colour(std::string_view text) {
    return parse_colour(text).value_or(RGB(0, 0, 0));
}

// `a` moved `percent` of the way towards `b`.
constexpr COLORREF blend(COLORREF a, COLORREF b, int percent) {
    const auto mix = [percent](int from, int to) { return from + (to - from) * percent / 100; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
               mix(GetBValue(a), GetBValue(b)));
}

}  // namespace larkspan::win32
