#include "store/settings/locations.h"

#include "platform/process.h"

// What every OS shares; the choice of places is in locations_linux.cpp and
// locations_windows.cpp.
namespace larkspan::store {

namespace fs = std::filesystem;

fs::path get_base_dir() {
    return platform::executable_path().parent_path();
}

}  // namespace larkspan::store
