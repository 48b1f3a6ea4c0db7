#include <cerrno>

#include "store/native/system_rules.h"

namespace larkspan::store::native {

unsigned system_error_kinds(const std::error_code& error) {
    if (error.category() != std::generic_category()) {
        return 0;
    }
    // The two the portable codes lack: over quota, and a network file system's vanished
    // file.
    switch (error.value()) {
        case EDQUOT:
        case ESTALE:
            return repeats | destination_only;
        default:
            return 0;
    }
}

bool same_component(const std::filesystem::path& a, const std::filesystem::path& b) {
    return a.native() == b.native();
}

}  // namespace larkspan::store::native
