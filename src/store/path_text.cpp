#include "store/path_text.h"

namespace larkspan::store {

namespace {

bool continues_character(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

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

}  // namespace larkspan::store
