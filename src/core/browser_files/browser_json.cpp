#include "core/browser_files/browser_json.h"

namespace larkspan::browser_files {

namespace {

// Where `text` first nests deeper than `limit`, or npos. Brackets inside strings do not
// count; the text need not be valid JSON (the parser judges that afterwards).
std::size_t first_too_deep(std::string_view text, int limit) {
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (in_string) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_string = false;
            }
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                return at;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}

template <class Json>
ReadOutcome<Json, FileFault> read(std::string_view text) {
    if (const std::size_t deep = first_too_deep(text, browser_json_depth);
        deep != std::string_view::npos) {
        return FileFault{JsonFault::too_deep, deep, {}};
    }
    try {
        return Json::parse(text);
    } catch (const typename Json::parse_error& error) {
        // `byte` counts from 1, at the character that ended the parse.
        return FileFault{JsonFault::not_json, error.byte > 0 ? error.byte - 1 : 0, {}};
    } catch (const typename Json::exception&) {
        // A number too large for a double: the browser never writes one.
        return FileFault{JsonFault::not_json, 0, {}};
    }
}

template <class Json>
std::string text_of(const Json& value, int indent) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

ReadOutcome<nlohmann::json, FileFault> read_browser_json(std::string_view text) {
    return read<nlohmann::json>(text);
}

ReadOutcome<nlohmann::ordered_json, FileFault> read_browser_json_in_order(std::string_view text) {
    return read<nlohmann::ordered_json>(text);
}

std::string json_text(const nlohmann::json& value, int indent) {
    return text_of(value, indent);
}

std::string json_text(const nlohmann::ordered_json& value, int indent) {
    return text_of(value, indent);
}

}  // namespace larkspan::browser_files
