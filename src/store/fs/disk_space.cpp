/*
 * Turns the answer about free bytes into a number or an exception, and compares a need with a
 * figure the caller supplies.
 */
#include "store/fs/disk_space.h"

#include "store/fault/error.h"

namespace larkspan::store {

std::uintmax_t free_space(FileSystem& fs, const std::filesystem::path& folder) {
    const auto available = fs.free_space(folder);
    if (!available) {
        throw std::filesystem::filesystem_error("cannot read the free space", folder,
                                                available.error());
    }
    return *available;
}

void require_room(std::uintmax_t needed, std::uintmax_t available,
                  const std::filesystem::path& destination) {
    // An exact fit passes: 100 needed of 100 available is enough, 101 throws.
    if (needed > available) {
        throw Error(fault::NotEnoughSpace{destination, needed, available});
    }
}

}  // namespace larkspan::store
