#include <unistd.h>

#include "platform/process_id.h"

namespace larkspan::platform {

unsigned long process_id() {
    return static_cast<unsigned long>(getpid());
}

}  // namespace larkspan::platform
