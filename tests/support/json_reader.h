#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace larkspan::test {

// A JSON value as a test reads it back: strict, so output that is not valid JSON fails.
struct JsonValue {
    using Array = std::vector<JsonValue>;
    using Object = std::map<std::string, JsonValue>;
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value;

    bool is_null() const { return std::holds_alternative<std::nullptr_t>(value); }
    bool boolean() const { return std::get<bool>(value); }
    const std::string& string() const { return std::get<std::string>(value); }
    double number() const { return std::get<double>(value); }
    const Array& array() const { return std::get<Array>(value); }
    const Object& object() const { return std::get<Object>(value); }
    const JsonValue& operator[](const std::string& key) const { return object().at(key); }
};

// The value `text` holds, or nothing when it is not exactly one valid JSON value.
std::optional<JsonValue> parse_json(const std::string& text);

}  // namespace larkspan::test
