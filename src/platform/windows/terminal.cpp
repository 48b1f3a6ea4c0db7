#include "platform/terminal.h"

#include <windows.h>

#include <string>

namespace larkspan::platform {

namespace {

HANDLE handle_of(Stream stream) {
    switch (stream) {
        case Stream::in:
            return GetStdHandle(STD_INPUT_HANDLE);
        case Stream::out:
            return GetStdHandle(STD_OUTPUT_HANDLE);
        case Stream::err:
            return GetStdHandle(STD_ERROR_HANDLE);
    }
    return nullptr;
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

std::wstring to_wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::string to_utf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        length, nullptr, nullptr);
    return narrow;
}

}  // namespace

bool is_terminal(Stream stream) noexcept {
    return is_console(handle_of(stream));
}

std::error_code write_text(Stream stream, std::string_view text) noexcept {
    const auto last_error = [] {
        return std::error_code(static_cast<int>(GetLastError()), std::system_category());
    };
    try {
        const HANDLE handle = handle_of(stream);
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
            return {};  // started without a console, or with the stream closed: no stream
        }
        if (is_console(handle)) {
            const std::wstring wide = to_wide(text);
            for (std::size_t done = 0; done < wide.size();) {
                DWORD written = 0;
                if (!WriteConsoleW(handle, wide.data() + done,
                                   static_cast<DWORD>(wide.size() - done), &written, nullptr)) {
                    return last_error();
                }
                done += written;
            }
            return {};
        }
        // A file or a pipe takes the bytes as they are: UTF-8.
        while (!text.empty()) {
            DWORD written = 0;
            if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written,
                           nullptr)) {
                return last_error();
            }
            text.remove_prefix(written);
        }
        return {};
    } catch (...) {
        return std::make_error_code(std::errc::not_enough_memory);  // the text's wide form
    }
}

std::optional<std::string> read_line(std::stop_token /*stop*/) {
    const HANDLE handle = handle_of(Stream::in);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string line;
    if (is_console(handle)) {
        std::wstring wide;
        for (;;) {
            wchar_t c = 0;
            DWORD read = 0;
            if (!ReadConsoleW(handle, &c, 1, &read, nullptr) || read == 0) {
                if (wide.empty()) {
                    return std::nullopt;
                }
                break;
            }
            if (c == L'\n') {
                break;
            }
            if (c != L'\r') {
                wide += c;
            }
        }
        return to_utf8(wide);
    }
    for (;;) {
        char c = 0;
        DWORD read = 0;
        if (!ReadFile(handle, &c, 1, &read, nullptr) || read == 0) {
            if (line.empty()) {
                return std::nullopt;
            }
            break;
        }
        if (c == '\n') {
            break;
        }
        if (c != '\r') {
            line += c;
        }
    }
    return line;
}

// A handle the program opens never takes the place of a standard one, and a write to a
// closed pipe fails without ending the program: nothing to ready.
UnusableStreams ready_standard_streams() noexcept {
    return {};
}

}  // namespace larkspan::platform
