#include "support/json_reader.h"

#include <cstdlib>

namespace larkspan::test {

namespace {

class Reader {
  public:
    explicit Reader(const std::string& text) : text_(text) {}

    std::optional<JsonValue> document() {
        auto value = read_value();
        skip_space();
        if (!value || at_ != text_.size()) {
            return std::nullopt;
        }
        return value;
    }

  private:
    void skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t')) {
            ++at_;
        }
    }

    bool take(char c) {
        skip_space();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool take_word(const char* word) {
        const std::string w = word;
        if (text_.compare(at_, w.size(), w) == 0) {
            at_ += w.size();
            return true;
        }
        return false;
    }

    static void append_utf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::optional<unsigned> hex4() {
        if (at_ + 4 > text_.size()) {
            return std::nullopt;
        }
        char* end = nullptr;
        const std::string digits = text_.substr(at_, 4);
        const unsigned long value = std::strtoul(digits.c_str(), &end, 16);
        if (end != digits.c_str() + 4) {
            return std::nullopt;
        }
        at_ += 4;
        return static_cast<unsigned>(value);
    }

    std::optional<std::string> read_string() {
        if (!take('"')) {
            return std::nullopt;
        }
        std::string out;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                return out;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                return std::nullopt;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) {
                return std::nullopt;
            }
            const char e = text_[at_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out += e;
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    auto code = hex4();
                    if (!code) {
                        return std::nullopt;
                    }
                    if (*code >= 0xD800 && *code < 0xDC00) {
                        if (!take_word("\\u")) {
                            return std::nullopt;
                        }
                        const auto low = hex4();
                        if (!low || *low < 0xDC00 || *low > 0xDFFF) {
                            return std::nullopt;
                        }
                        code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                    }
                    append_utf8(out, *code);
                    break;
                }
                default:
                    return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<JsonValue> read_value() {
        skip_space();
        if (at_ >= text_.size()) {
            return std::nullopt;
        }
        const char c = text_[at_];
        if (c == '"') {
            auto text = read_string();
            return text ? std::optional<JsonValue>(JsonValue{*text}) : std::nullopt;
        }
        if (c == '[') {
            ++at_;
            JsonValue::Array items;
            if (take(']')) {
                return JsonValue{items};
            }
            do {
                auto item = read_value();
                if (!item) {
                    return std::nullopt;
                }
                items.push_back(*item);
            } while (take(','));
            return take(']') ? std::optional<JsonValue>(JsonValue{items}) : std::nullopt;
        }
        if (c == '{') {
            ++at_;
            JsonValue::Object members;
            if (take('}')) {
                return JsonValue{members};
            }
            do {
                auto key = read_string();
                if (!key || !take(':')) {
                    return std::nullopt;
                }
                auto item = read_value();
                if (!item || members.count(*key) != 0) {
                    return std::nullopt;
                }
                members.emplace(*key, *item);
            } while (take(','));
            return take('}') ? std::optional<JsonValue>(JsonValue{members}) : std::nullopt;
        }
        if (take_word("null")) {
            return JsonValue{nullptr};
        }
        if (take_word("true")) {
            return JsonValue{true};
        }
        if (take_word("false")) {
            return JsonValue{false};
        }
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        const double number = std::strtod(start, &end);
        if (end == start) {
            return std::nullopt;
        }
        at_ += static_cast<std::size_t>(end - start);
        return JsonValue{number};
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<JsonValue> parse_json(const std::string& text) {
    return Reader(text).document();
}

}  // namespace larkspan::test
