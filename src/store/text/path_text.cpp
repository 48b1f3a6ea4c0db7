#include "store/text/path_text.h"

#include "store/text/wtf8.h"

namespace larkspan::store {

namespace {

bool continues_character(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

PathText join_text(const PathText& folder, const std::filesystem::path& name) {
    PathText result;
    result.reserve(folder.size() + 1 + name.native().size());
    result = folder;
    if (!result.empty() && result.back() != std::filesystem::path::preferred_separator) {
        result += std::filesystem::path::preferred_separator;
    }
    result += name.native();
    return result;
}

std::string utf8(const std::filesystem::path& path) {
#ifdef _WIN32
    std::string text;
    append_utf8(text, std::wstring_view(path.native()));
    return text;
#else
    return path.native();
#endif
}

std::optional<std::string> exact_utf8(const std::filesystem::path& path) {
#ifdef _WIN32
    std::string text;
    append_wtf8(text, std::wstring_view(path.native()));
#else
    const std::string& text = path.native();
#endif
    // WTF-8 is UTF-8 exactly where no surrogate is written.
    if (!is_utf8(text)) {
        return std::nullopt;
    }
    return text;
}

std::string shortened(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    // Most of it from the start, where the drive and the top folders are; the end names
    // the file itself.
    std::size_t head = limit * 2 / 3;
    std::size_t tail_start = text.size() - (limit - head);
    while (head > 0 && continues_character(text[head])) {
        --head;
    }
    while (tail_start < text.size() && continues_character(text[tail_start])) {
        ++tail_start;
    }
    return text.substr(0, head) + "..." + text.substr(tail_start);
}

std::string display_path(const std::filesystem::path& path, std::size_t limit) {
    return shortened(utf8(path), limit);
}

std::filesystem::path path_from_utf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace larkspan::store
