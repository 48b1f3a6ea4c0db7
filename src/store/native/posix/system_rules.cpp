#include <cerrno>

#include "store/native/system_rules.h"

namespace larkspan::store::native {

const SystemCodes& system_codes() {
    // The two the portable codes lack: over quota, and a network file system's vanished
    // file.
    static constexpr SystemCode codes[] = {{EDQUOT, repeats | destination_only},
                                           {ESTALE, repeats | destination_only}};
    static const SystemCodes table{std::generic_category(), codes};
    return table;
}

bool open_files_block_changes() {
    return false;  // an open file is renamed and removed like any other
}

bool same_component(const std::filesystem::path& a, const std::filesystem::path& b) {
    return a.native() == b.native();
}

}  // namespace larkspan::store::native
