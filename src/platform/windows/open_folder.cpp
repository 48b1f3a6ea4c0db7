#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <system_error>

#include "platform/open_folder.h"
#include "platform/windows/long_name.h"

namespace larkspan::platform {

void open_folder(const std::filesystem::path& folder) {
    // The shell opens no folder by a name past the old limit, nor by the long form.
    const std::wstring target = shell_name(folder).wstring();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // No error dialog of the shell's own: the caller shows the reason in its error box.
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        const DWORD error = GetLastError();
        throw std::system_error(static_cast<int>(error), std::system_category(),
                                "The folder could not be opened");
    }
}

}  // namespace larkspan::platform
