/*
 * Turns the window's settings into "key=value" text and back, and keeps that text in a small file.
 * Loading falls back to defaults on trouble, while saving lets its errors out to the caller.
 * settings_text and parse_settings must agree on the keys and on the spelling of yes and no.
 */
#include "core/settings.h"

#include <sstream>
#include "core/key_value_lines.h"

#include "store/fs/small_file.h"

namespace larkspan {

namespace {

constexpr const char* yes = "yes";
constexpr const char* no = "no";

// Anything else, such as "Yes" or "1", gives nothing, which lets the caller keep the value it has.
std::optional<bool> yes_or_no(const std::string& value) {
    if (value == yes) {
        return true;
    }
    if (value == no) {
        return false;
    }
    return std::nullopt;
}

// "web-2" passes; "Web", "web 2" and an empty value do not.
bool plain_id(const std::string& value) {
    if (value.empty()) {
        return false;
    }
    for (const char c : value) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string settings_text(const Settings& settings) {
    std::string text;
    // Without a choice no line is written, so reading the text back gives no browser either.
    if (settings.browser) {
        text += "browser=" + *settings.browser + "\n";
    }
    text += std::string("leave-out-caches=") + (settings.leave_out_caches ? yes : no) + "\n";
    text += std::string("reopen-browser=") + (settings.reopen_browser ? yes : no) + "\n";
    return text;
}

Settings parse_settings(const std::string& text) {
    Settings settings;
    for (const auto& [key, value] : key_value_lines(text)) {
        if (key == "browser" && plain_id(value)) {
            settings.browser = value;
        } else if (key == "leave-out-caches") {
            // A value that does not read leaves the field as it stands at this point.
            settings.leave_out_caches = yes_or_no(value).value_or(settings.leave_out_caches);
        } else if (key == "reopen-browser") {
            settings.reopen_browser = yes_or_no(value).value_or(settings.reopen_browser);
        }
    }
    return settings;
}

Settings load_settings(store::FileSystem& fs, const std::filesystem::path& file) noexcept {
    try {
        if (file.empty()) {
            return {};
        }
        const auto text = store::read_small_file(fs, file);
        return text ? parse_settings(*text) : Settings{};
    } catch (...) {
        return {};  // only memory can run out here
    }
}

void save_settings(store::FileSystem& fs, const std::filesystem::path& file,
                   const Settings& settings) {
    store::write_small_file(fs, file, settings_text(settings));
}

}  // namespace larkspan
