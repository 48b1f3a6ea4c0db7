#include "store/locations.h"

#include "platform/executable_path.h"
#include "store/folders.h"
#include "store/native_file_system.h"

// What every OS shares; the choice of places is in locations_linux.cpp and
// locations_windows.cpp.
namespace larkspan::store {

namespace fs = std::filesystem;

fs::path get_base_dir() {
    return platform::executable_path().parent_path();
}

void ensure_folder(const fs::path& folder) {
    make_folders(native_file_system(), folder);
}

}  // namespace larkspan::store
