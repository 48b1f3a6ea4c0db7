#include "store/disk_space.h"

#include <stdexcept>
#include <string>

#include "store/folder_size.h"
#include "store/path_text.h"

namespace larkspan::store {

std::uintmax_t free_space(const std::filesystem::path& folder) {
    return std::filesystem::space(folder).available;
}

void require_room(std::uintmax_t needed, std::uintmax_t available,
                  const std::filesystem::path& destination) {
    if (needed > available) {
        throw std::runtime_error("Not enough free space: the copy needs " + format_size(needed) +
                                 ", but the disk of " + display_path(destination) + " has only " +
                                 format_size(available) + " free.");
    }
}

}  // namespace larkspan::store
