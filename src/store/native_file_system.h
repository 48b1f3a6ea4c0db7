#pragma once

#include "store/file_system.h"

namespace larkspan::store {

// The system's own file system: what the program passes wherever the store takes a
// FileSystem. It holds no state; every call goes straight to the system.
FileSystem& native_file_system();

}  // namespace larkspan::store
