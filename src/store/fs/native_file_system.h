#pragma once

#include "store/fs/file_system.h"

namespace larkspan::store {

// The system's own file system: what the program passes wherever the store takes a
// FileSystem. It holds no state; every call goes to the system. Where another program's
// open file can block a rename or a removal for a moment (Windows), such calls are tried
// again for a while first (store/fs/retrying_file_system.h).
FileSystem& native_file_system();

// The system's calls alone, never tried again: what native_file_system() is made of, for
// tests that put a clock of their own on the retry.
FileSystem& native_calls();

}  // namespace larkspan::store
