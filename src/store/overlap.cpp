#include "store/overlap.h"

#include <vector>

#include "platform/file_identity.h"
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

// The identities of `path` and of every folder above it that exists, nearest first.
std::vector<platform::FileIdentity> identities_up_from(const fs::path& path) {
    std::vector<platform::FileIdentity> found;
    std::error_code error;
    fs::path at = fs::absolute(path, error).lexically_normal();
    if (error) {
        return found;
    }
    for (;;) {
        if (const auto identity = platform::file_identity(at)) {
            found.push_back(*identity);
        }
        const fs::path parent =
            at.has_filename() ? at.parent_path() : at.parent_path().parent_path();
        if (parent == at || parent.empty()) {
            return found;
        }
        at = parent;
    }
}

// True when `inner`, or a folder above it, is `outer` itself, whatever names reach them.
bool lies_in_by_identity(const fs::path& inner, const fs::path& outer) {
    const auto outer_identity = platform::file_identity(outer);
    if (!outer_identity) {
        return false;
    }
    for (const auto& identity : identities_up_from(inner)) {
        if (identity == *outer_identity) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool folders_overlap(const fs::path& a, const fs::path& b) {
    const auto first = resolved_components(a);
    const auto second = resolved_components(b);
    // Names first, which also covers folders that do not exist yet; then identities, which
    // a second name (a bind mount, another drive letter) cannot hide.
    return starts_with(first, second) || starts_with(second, first) || lies_in_by_identity(a, b) ||
           lies_in_by_identity(b, a);
}

void refuse_overlapping_copy(const fs::path& src, const fs::path& dst) {
    const auto source = resolved_components(src);
    const auto destination = resolved_components(dst);
    if (starts_with(source, destination) && starts_with(destination, source)) {
        throw Error(fault::CopyOntoItself{src, dst});
    }
    if (starts_with(destination, source)) {
        throw Error(fault::CopyIntoSource{src, dst});
    }
    if (starts_with(source, destination)) {
        throw Error(fault::CopyClearsSource{src, dst});
    }
}

}  // namespace larkspan::store
