#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/browser_files/read_outcome.h"

// The JSON files a Chromium browser keeps (Local State, Preferences, Bookmarks), read as the
// browser reads them and never past what it accepts, and JSON written so that no text can
// make the writing fail.
namespace larkspan::browser_files {

// The deepest nesting of arrays and objects the browser's own reader accepts
// (base::JSONReader): it never writes a file deeper, and one that is comes from elsewhere.
// Every walk over a file read here is therefore bounded in depth.
inline constexpr int browser_json_depth = 200;

enum class JsonFault {
    not_json,     // not one JSON value (truncated, say, or not text); `offset`: where it stops
    too_deep,     // nested deeper than browser_json_depth; `offset`: the first such bracket
    wrong_shape,  // JSON, but a value the browser always writes is missing or of another
                  // type; `where`: its path, such as roots.bookmark_bar.children[2].type
};

struct FileFault {
    JsonFault kind = JsonFault::not_json;
    std::size_t offset = 0;
    std::string where;
    bool operator==(const FileFault&) const = default;
};

// `text` as one JSON value, with objects' keys in sorted order.
ReadOutcome<nlohmann::json, FileFault> read_browser_json(std::string_view text);

// The same, keeping each object's keys in the order the file has them, for a file that is
// written back.
ReadOutcome<nlohmann::ordered_json, FileFault> read_browser_json_in_order(std::string_view text);

// `value` as JSON text: compact, or indented by `indent` spaces. Text that is not UTF-8
// (a Linux file name may hold any bytes) is written with U+FFFD in its place, so this never
// throws and always gives valid JSON.
std::string json_text(const nlohmann::json& value, int indent = -1);
std::string json_text(const nlohmann::ordered_json& value, int indent = -1);

}  // namespace larkspan::browser_files
