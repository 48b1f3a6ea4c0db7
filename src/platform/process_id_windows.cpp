#include <windows.h>

#include "platform/process_id.h"

namespace larkspan::platform {

unsigned long process_id() {
    return GetCurrentProcessId();
}

}  // namespace larkspan::platform
