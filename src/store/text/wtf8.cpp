/*
 * Converts between 16-bit code units and their byte form, and checks bytes. Both checking and
 * reading back go through one strict decoder, which lets surrogate codes pass; its callers decide
 * what a surrogate means, so is_utf8 refuses them and from_wtf8 keeps the lone ones. Both ways of
 * writing share one encoder and differ only in what becomes of a lone surrogate.
 */
#include "store/text/wtf8.h"

#include <cstdint>

namespace larkspan::store {

namespace {

constexpr bool is_lead(std::uint32_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}

constexpr bool is_trail(std::uint32_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

}  // namespace

// `at` must be below the size of `text`, as the first byte is read unchecked. It moves only on
// success, so after a failure it still stands at the sequence that did not read.
std::optional<char32_t> read_code(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;  // below which the code would have taken fewer bytes
    // The high bits of the first byte tell the length, and the rest start the code. A continuation
    // byte (0x80 to 0xBF) fits no pattern and is refused as a start.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1Fu;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0Fu;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07u;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length) {
        return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each further byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = code << 6 | (next & 0x3Fu);
    }
    // C0 80 decodes to 0, below the 0x80 that two bytes are for, so it is refused as overlong; F4
    // 90 80 80 gives 0x110000, just past the last code.
    if (code < least || code > 0x10FFFF) {
        return std::nullopt;
    }
    at += length;
    return static_cast<char32_t>(code);
}

bool is_surrogate(char32_t code) {
    return code >= 0xD800 && code < 0xE000;
}

bool is_utf8(std::string_view text) {
    // A successful read moves `at` by at least one byte, so the loop ends; empty text counts as
    // UTF-8.
    for (std::size_t at = 0; at < text.size();) {
        const auto code = read_code(text, at);
        if (!code || is_surrogate(*code)) {
            return false;
        }
    }
    return true;
}

namespace {

// Each lone surrogate as its own code (WTF-8), or as U+FFFD where the text is to be UTF-8.
template <class Unit>
void append_codes(std::string& text, std::basic_string_view<Unit> units, bool replace_lone) {
    static_assert(sizeof(Unit) == 2, "16-bit code units");
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t code = static_cast<std::uint16_t>(units[i]);
        // Pairs are joined only within one call: a lead that ends `units` is written as a lone
        // surrogate, even if its trail begins the next call.
        if (is_lead(code) && i + 1 < units.size()) {
            const std::uint32_t next = static_cast<std::uint16_t>(units[i + 1]);
            if (is_trail(next)) {
                // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 +
                // 0x200 = 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (next - 0xDC00);
                ++i;
            }
        }
        // A joined pair is 0x10000 or more by now, so a surrogate found here is a lone one.
        if (replace_lone && is_surrogate(code)) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | code >> 6);
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += static_cast<char>(0xE0 | code >> 12);
            text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | code >> 18);
            text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
}

}  // namespace

template <class Unit>
void append_wtf8(std::string& text, std::basic_string_view<Unit> units) {
    append_codes(text, units, false);
}

template <class Unit>
void append_utf8(std::string& text, std::basic_string_view<Unit> units) {
    append_codes(text, units, true);
}

template <class Unit>
std::optional<std::basic_string<Unit>> from_wtf8(std::string_view text) {
    static_assert(sizeof(Unit) == 2, "16-bit code units");
    std::basic_string<Unit> units;
    // Enough for any text: one to three bytes make one unit and four bytes make two, so there are
    // never more units than bytes.
    units.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto read = read_code(text, at);
        if (!read) {
            return std::nullopt;
        }
        std::uint32_t code = *read;
        // Units that end in a lead came from a lone one, since a four-byte code ends in a trail.
        // Letting a trail follow would give ED A0 BD ED B8 80 the same units as F0 9F 98 80, two
        // spellings of one name.
        if (is_trail(code) && !units.empty() && is_lead(static_cast<std::uint16_t>(units.back()))) {
            return std::nullopt;
        }
        // The encoder's sum undone: 0x1F600 leaves 0xF600, whose upper bits 0x3D give D83D and
        // lower ten bits 0x200 give DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            units += static_cast<Unit>(0xD800 + (code >> 10));
            units += static_cast<Unit>(0xDC00 + (code & 0x3FF));
        } else {
            units += static_cast<Unit>(code);
        }
    }
    return units;
}

// The header only declares these templates, so each unit type used elsewhere must be instantiated
// here. wchar_t is added on Windows alone, where it has the 16 bits the assertions ask for.
template void append_wtf8<char16_t>(std::string&, std::u16string_view);
template void append_utf8<char16_t>(std::string&, std::u16string_view);
template std::optional<std::u16string> from_wtf8<char16_t>(std::string_view);
#ifdef _WIN32
template void append_wtf8<wchar_t>(std::string&, std::wstring_view);
template void append_utf8<wchar_t>(std::string&, std::wstring_view);
template std::optional<std::wstring> from_wtf8<wchar_t>(std::string_view);
#endif

}  // namespace larkspan::store
