#pragma once

#include <filesystem>
#include <string>

namespace larkspan::store {

// A file a copy could not make.
struct SkippedFile {
    std::filesystem::path path;  // within the copy, as in the source
    std::string reason;          // the operating system's message (UTF-8)
};

}  // namespace larkspan::store
