#include <windows.h>

#include <system_error>

#include "platform/background_priority.h"

namespace larkspan::platform {

void enter_background_priority() {
    if (!SetPriorityClass(GetCurrentProcess(), PROCESS_MODE_BACKGROUND_BEGIN)) {
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                "cannot enter background mode");
    }
}

}  // namespace larkspan::platform
