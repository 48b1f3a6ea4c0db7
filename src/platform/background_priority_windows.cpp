#include <windows.h>

#include <system_error>

#include "platform/background_priority.h"

namespace larkspan::platform {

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
