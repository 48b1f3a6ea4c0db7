/*
 * Splits text at newlines and each line at its first "=", copying both sides untrimmed and keeping
 * repeated keys.
 */
#include "core/key_value_lines.h"

namespace larkspan {

std::vector<std::pair<std::string, std::string>> key_value_lines(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // An unterminated last line empties text, which ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (const std::size_t equals = line.find('='); equals != std::string_view::npos) {
            // "a=b=c" gives "a" and "b=c"; "=x" gives an empty key.
            lines.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    return lines;
}

}  // namespace larkspan
