#include "store/native_file_system.h"

#include "store/native/native_file_system.h"

namespace larkspan::store {

FileSystem& native_file_system() {
    // Stateless: one for the whole program, like the system it stands for.
    static native::NativeFileSystem system;
    return system;
}

}  // namespace larkspan::store
