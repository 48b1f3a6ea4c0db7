#include "platform/executable_path.h"

#include <windows.h>

#include <string>

namespace larkspan::platform {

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

}  // namespace larkspan::platform
