#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace larkspan::store {

// A file a copy could not make; or a link to a folder, which a copy keeps as a link: what
// it leads to is not in the copy, and is counted as left out.
struct SkippedFile {
    std::filesystem::path path;  // within the copy, as in the source
    std::string reason;          // the operating system's message (UTF-8); empty for a link
    std::optional<std::filesystem::path> link_target{};  // a kept link: where it leads

    bool kept_link() const { return link_target.has_value(); }
};

}  // namespace larkspan::store
