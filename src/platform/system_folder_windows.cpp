#include "platform/system_folder_windows.h"

#include <windows.h>

namespace larkspan::platform {

std::filesystem::path system_folder() {
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::filesystem::path(std::wstring(buffer, length))
                                           : std::filesystem::path{};
}

}  // namespace larkspan::platform
