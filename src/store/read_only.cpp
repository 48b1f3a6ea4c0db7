#include "store/read_only.h"

#include "store/native/system_rules.h"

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

std::uint32_t read_only_file_bits() {
    return native::without_write(native::plain_file_bits());
}

void make_folders_read_only(FileSystem& fs, const fs::path& top,
                            std::span<const PathText> folders) {
    const auto make_read_only = [&fs](const fs::path& path) {
        const auto folder = fs.open_folder(path, false);
        if (!folder) {
            throw fs::filesystem_error("cannot open folder", path, folder.error());
        }
        const auto info = fs.status(path, false);
        if (!info) {
            throw fs::filesystem_error("cannot read", path, info.error());
        }
        if (const std::error_code error = fs.set_bits(**folder, read_only_bits(info->bits))) {
            throw fs::filesystem_error("cannot make read-only", path, error);
        }
    };
    make_read_only(top);
    for (const PathText& folder : folders) {
        make_read_only(top / fs::path(folder));
    }
}

bool let_owner_write(FileSystem& fs, const Folder& folder, const fs::path& path) {
    const auto info = fs.status(path, false);
    if (!info || owner_writable_bits(info->bits) == info->bits) {
        return false;
    }
    return !fs.set_bits(folder, owner_writable_bits(info->bits));
}

}  // namespace larkspan::store
