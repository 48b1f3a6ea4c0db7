#include <sys/stat.h>

#include <cerrno>
#include <locale>
#include <string>
#include <string_view>

#include "store/fs/native/system_rules.h"
#include "store/text/wtf8.h"

namespace larkspan::store::native {

const SystemCodes& system_codes() {
    // The two the portable codes lack: over quota, and a network file system's vanished
    // file.
    static constexpr SystemCode codes[] = {{EDQUOT, repeats | destination_only},
                                           {ESTALE, repeats | destination_only}};
    static const SystemCodes table{std::generic_category(), codes};
    return table;
}

bool open_files_block_changes() {
    return false;  // an open file is renamed and removed like any other
}

bool same_component(const std::filesystem::path& a, const std::filesystem::path& b) {
    return a.native() == b.native();
}

namespace {

// The capital of each character, by the Unicode tables of the C.UTF-8 locale where the
// system has it (every Debian does), else of the ASCII letters alone.
char32_t upper(char32_t code) {
    static const std::locale unicode = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return static_cast<char32_t>(
        std::use_facet<std::ctype<wchar_t>>(unicode).toupper(static_cast<wchar_t>(code)));
}

void append_code(std::string& text, char32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::string case_key(const std::filesystem::path& name) {
    // Names are bytes here: UTF-8 by custom, any other byte kept as it is.
    const std::string_view text = name.native();
    std::string key;
    key.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        if (const auto code = read_code(text, at)) {
            append_code(key, upper(*code));
        } else {
            key += text[start];
            at = start + 1;
        }
    }
    return key;
}

std::uint32_t without_write(std::uint32_t bits) {
    return bits & ~std::uint32_t{S_IWUSR | S_IWGRP | S_IWOTH};
}

std::uint32_t with_owner_write(std::uint32_t bits) {
    return bits | S_IWUSR;
}

bool lets_write(std::uint32_t bits) {
    return (bits & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

std::uint32_t plain_file_bits() {
    return S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
}

std::uint32_t carried(std::uint32_t bits) {
    // Read, write and run for owner, group and others: never setuid, setgid or sticky.
    return bits & (S_IRWXU | S_IRWXG | S_IRWXO);
}

}  // namespace larkspan::store::native
