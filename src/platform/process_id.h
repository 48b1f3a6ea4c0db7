#pragma once

namespace larkspan::platform {

// This process's number, as the system counts processes.
unsigned long process_id();

}  // namespace larkspan::platform
