#include "platform/standard_streams.h"

namespace larkspan::platform {

// A handle the program opens never takes the place of a standard one, and a write to a
// closed pipe fails without ending the program: nothing to ready.
void ready_standard_streams() noexcept {}

}  // namespace larkspan::platform
