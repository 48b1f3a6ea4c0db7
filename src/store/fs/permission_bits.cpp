#include "store/fs/permission_bits.h"

#include "store/fs/native/system_rules.h"

namespace larkspan::store {

namespace fs = std::filesystem;

std::uint32_t read_only_bits(std::uint32_t bits) {
    return native::without_write(bits);
}

std::uint32_t owner_writable_bits(std::uint32_t bits) {
    return native::with_owner_write(bits);
}

bool lets_anyone_write(std::uint32_t bits) {
    return native::lets_write(bits);
}

std::uint32_t carried_bits(std::uint32_t bits) {
    return native::carried(bits);
}

std::uint32_t read_only_file_bits() {
    return native::without_write(native::plain_file_bits());
}

bool let_owner_write(FileSystem& fs, const Folder& folder, const fs::path& path) {
    const auto info = fs.status(path, false);
    if (!info || owner_writable_bits(info->bits) == info->bits) {
        return false;
    }
    return !fs.set_bits(folder, owner_writable_bits(info->bits));
}

}  // namespace larkspan::store
