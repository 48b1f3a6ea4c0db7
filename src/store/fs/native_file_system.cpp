#include "store/fs/native_file_system.h"

#include "store/fs/native/native_calls.h"
#include "store/fs/native/system_rules.h"
#include "store/fs/retrying_file_system.h"

namespace larkspan::store {

FileSystem& native_calls() {
    // Stateless: one for the whole program, like the system it stands for.
    static native::NativeFileSystem system;
    return system;
}

FileSystem& native_file_system() {
    static RetryingFileSystem retrying(native_calls(), system_retry_clock());
    if (native::open_files_block_changes()) {
        return retrying;
    }
    return native_calls();
}

}  // namespace larkspan::store
