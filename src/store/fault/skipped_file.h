#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace larkspan::store {

// A file a copy could not make; or a link to a folder, which a copy keeps as a link: what
// it leads to is not in the copy, and is counted as left out.
struct SkippedFile {
    std::filesystem::path path;  // within the copy, as in the source
    // The operating system's message (UTF-8); empty for a link and for a case twin.
    std::string reason;
    std::optional<std::filesystem::path> link_target{};  // a kept link: where it leads
    // Left out because its name differs only in letter case from this one beside it, which
    // was copied, and the copy's file system takes the two for one name.
    std::optional<std::filesystem::path> case_twin{};

    bool kept_link() const { return link_target.has_value(); }
    bool operator==(const SkippedFile&) const = default;
};

// How many of `skipped` are links kept as links; the others are files the copy left out.
inline std::size_t kept_links(const std::vector<SkippedFile>& skipped) {
    return static_cast<std::size_t>(std::count_if(
        skipped.begin(), skipped.end(), [](const SkippedFile& file) { return file.kept_link(); }));
}

}  // namespace larkspan::store
