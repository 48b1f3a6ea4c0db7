#include "store/text/size_text.h"

#include <array>
#include <charconv>

namespace larkspan::store {

namespace {

// std::to_chars ignores the locale and rounds to nearest on the exact binary value.
std::string one_decimal(double value, const char* unit) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, 1);
    return std::string(buffer.data(), result.ptr) + ' ' + unit;
}

}  // namespace

std::string format_size(std::uintmax_t num_bytes) {
    double size = static_cast<double>(num_bytes);
    for (const char* unit : {"B", "KB", "MB", "GB", "TB"}) {
        if (size < 1024.0) {
            return one_decimal(size, unit);
        }
        size /= 1024.0;
    }
    return one_decimal(size, "PB");
}

}  // namespace larkspan::store
