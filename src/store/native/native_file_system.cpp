#include "store/native_file_system.h"

#include "store/held_file_retry.h"
#include "store/native/native_file_system.h"
#include "store/native/system_rules.h"

namespace larkspan::store {

FileSystem& native_calls() {
    // Stateless: one for the whole program, like the system it stands for.
    static native::NativeFileSystem system;
    return system;
}

FileSystem& native_file_system() {
    static HeldFileRetry retrying(native_calls(), system_retry_clock());
    if (native::open_files_block_changes()) {
        return retrying;
    }
    return native_calls();
}

}  // namespace larkspan::store
