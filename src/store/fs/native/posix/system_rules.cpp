#include <sys/stat.h>

#include <cerrno>

#include "store/fs/native/system_rules.h"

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

std::uint32_t without_write(std::uint32_t bits) {
    return bits & ~std::uint32_t{S_IWUSR | S_IWGRP | S_IWOTH};
}

std::uint32_t with_owner_write(std::uint32_t bits) {
    return bits | S_IWUSR;
}

bool lets_write(std::uint32_t bits) {
    return (bits & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

std::uint32_t plain_file_bits() {
    return S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
}

std::uint32_t carried(std::uint32_t bits) {
    // Read, write and run for owner, group and others: never setuid, setgid or sticky.
    return bits & (S_IRWXU | S_IRWXG | S_IRWXO);
}

}  // namespace larkspan::store::native
