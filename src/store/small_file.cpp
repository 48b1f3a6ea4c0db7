#include "store/small_file.h"

#include <fstream>

#include "store/native_fs.h"

namespace larkspan::store {

void write_small_file(const std::filesystem::path& file, std::string_view content) {
    if (file.has_parent_path()) {
        native::make_folders(file.parent_path());
    }
    native::replace_file_content(file, content);
}

std::optional<std::string> read_small_file(const std::filesystem::path& file,
                                           std::size_t limit) noexcept {
    try {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) {
            return std::nullopt;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        // One byte more than allowed tells a file that is too large.
        std::string content(limit + 1, '\0');
        in.read(content.data(), static_cast<std::streamsize>(content.size()));
        if (in.bad() || static_cast<std::size_t>(in.gcount()) > limit) {
            return std::nullopt;
        }
        content.resize(static_cast<std::size_t>(in.gcount()));
        return content;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace larkspan::store
