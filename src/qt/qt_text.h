#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <type_traits>

namespace larkspan {

// Paths and texts between the core (UTF-8, native paths) and Qt (UTF-16), without
// passing through any 8-bit code page.
inline QString to_qstring(const std::filesystem::path& path) {
    if constexpr (std::is_same_v<std::filesystem::path::value_type, wchar_t>) {
        return QString::fromStdWString(path.wstring());
    } else {
        const std::string bytes = path.string();  // the native bytes, UTF-8 by convention
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
}

inline std::filesystem::path to_path(const QString& text) {
    if constexpr (std::is_same_v<std::filesystem::path::value_type, wchar_t>) {
        return std::filesystem::path(text.toStdWString());
    } else {
        return std::filesystem::path(text.toUtf8().toStdString());
    }
}

inline QString from_utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace larkspan
