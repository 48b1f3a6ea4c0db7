#include "platform/process.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <system_error>

namespace larkspan::platform {

namespace {

std::string to_utf8(const wchar_t* text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return {};
    }
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    narrow.pop_back();  // the terminating zero
    return narrow;
}

}  // namespace

unsigned long process_id() {
    return GetCurrentProcessId();
}

std::filesystem::path executable_path() noexcept {
    // The module path can exceed MAX_PATH on long-path-aware systems: grow until it fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path{buffer};
        }
        if (buffer.size() >= 32768) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<std::string> program_arguments(int /*argc*/, char** /*argv*/) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(to_utf8(wide[i]));
    }
    LocalFree(wide);
    return arguments;
}

std::filesystem::path path_from_argument(const std::string& argument) {
    return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
}

std::optional<std::filesystem::path> environment_path(const char* name) {
    const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
    SetLastError(ERROR_SUCCESS);
    DWORD needed = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (needed == 0) {
        // Zero is both "unset" and "set to the empty text"; the error code tells them apart.
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return std::nullopt;
        }
        return std::filesystem::path{};
    }
    std::wstring value(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
    value.resize(length);
    return std::filesystem::path{value};
}

void enter_background_priority() {
    if (SetPriorityClass(GetCurrentProcess(), PROCESS_MODE_BACKGROUND_BEGIN)) {
        return;
    }
    // Where the background mode is unknown (some implementations of Windows' interface
    // refuse it as an invalid parameter), the idle class at least lowers the processor's.
    const DWORD error = GetLastError();
    if (error == ERROR_INVALID_PARAMETER &&
        SetPriorityClass(GetCurrentProcess(), IDLE_PRIORITY_CLASS)) {
        return;
    }
    throw std::system_error(static_cast<int>(error), std::system_category(),
                            "cannot enter background mode");
}

}  // namespace larkspan::platform
