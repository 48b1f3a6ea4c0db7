#include "store/failure.h"

#include <filesystem>
#include <string>

#include "store/path_text.h"

namespace larkspan::store {

std::string describe_failure(const std::exception& failure) {
    if (const auto* fs_error = dynamic_cast<const std::filesystem::filesystem_error*>(&failure)) {
        std::string text = fs_error->code().message();
        if (!fs_error->path1().empty()) {
            text += ": " + display_path(fs_error->path1());
        }
        if (!fs_error->path2().empty()) {
            text += ", " + display_path(fs_error->path2());
        }
        return text;
    }
    return failure.what();
}

std::string describe_current_failure() {
    try {
        throw;
    } catch (const std::exception& failure) {
        return describe_failure(failure);
    } catch (...) {
        return "Unknown error.";
    }
}

}  // namespace larkspan::store
