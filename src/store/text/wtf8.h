#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 and WTF-8. Names on Windows are any sequence of 16-bit units, lone surrogates
// included, which UTF-8 cannot hold. WTF-8 holds them too, each in the three bytes UTF-8
// would give its code were it a character, so that every name the system allows is written
// and read back exactly; for every name that is valid UTF-16 it is UTF-8 itself.
namespace larkspan::store {

// The code at `at` (within `text`) as UTF-8 writes it, surrogate codes included, moving `at`
// past it; nothing for a byte out of place, a sequence cut short or longer than its code
// needs, or a code beyond U+10FFFF. Text is UTF-8 where every code reads and none is a
// surrogate.
std::optional<char32_t> read_code(std::string_view text, std::size_t& at);
bool is_surrogate(char32_t code);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view text);

// Appends `units` (16-bit code units) to `text` in WTF-8.
template <class Unit>
void append_wtf8(std::string& text, std::basic_string_view<Unit> units);

// Appends `units` to `text` in UTF-8, each lone surrogate as U+FFFD: for text to be shown,
// which must be UTF-8 and need not give the name back.
template <class Unit>
void append_utf8(std::string& text, std::basic_string_view<Unit> units);

// The 16-bit code units `text` holds; nothing when it is not WTF-8: a byte out of place, a
// sequence cut short or longer than its code needs, a code beyond U+10FFFF, or a pair of
// surrogates written apart (a pair takes four bytes, as in UTF-8).
template <class Unit>
std::optional<std::basic_string<Unit>> from_wtf8(std::string_view text);

}  // namespace larkspan::store
