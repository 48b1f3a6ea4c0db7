#include "store/overlap.h"

#include <vector>

#include "store/error.h"
#include "store/native_fs.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// Absolute, with links resolved as far as the path exists, split into its non-empty
// components (so a trailing separator or "x/../y" changes nothing).
std::vector<fs::path> resolved_components(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) {
        absolute = path;
    }
    fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error) {
        resolved = absolute.lexically_normal();
    }
    std::vector<fs::path> components;
    for (const auto& part : resolved) {
        if (!part.empty() && part != ".") {
            components.push_back(part);
        }
    }
    return components;
}

// True when `inner` equals `outer` or lies inside it.
bool starts_with(const std::vector<fs::path>& inner, const std::vector<fs::path>& outer) {
    if (outer.size() > inner.size()) {
        return false;
    }
    for (std::size_t i = 0; i < outer.size(); ++i) {
        if (!native::same_component(inner[i], outer[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool folders_overlap(const fs::path& a, const fs::path& b) {
    const auto first = resolved_components(a);
    const auto second = resolved_components(b);
    return starts_with(first, second) || starts_with(second, first);
}

void refuse_overlapping_copy(const fs::path& src, const fs::path& dst) {
    const auto source = resolved_components(src);
    const auto destination = resolved_components(dst);
    if (starts_with(source, destination) && starts_with(destination, source)) {
        throw Error(Fault::copy_onto_itself, src, dst);
    }
    if (starts_with(destination, source)) {
        throw Error(Fault::copy_into_source, src, dst);
    }
    if (starts_with(source, destination)) {
        throw Error(Fault::copy_clears_source, src, dst);
    }
}

}  // namespace larkspan::store
