#include "store/fs/overlap.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "store/fault/error.h"
#include "store/fs/error_kinds.h"
#include "store/fs/native/system_rules.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// How many links one path may pass through, as the system allows.
constexpr int link_limit = 40;

// The non-empty components of `path` below its root, in order.
std::deque<fs::path> components_below_root(const fs::path& path) {
    std::deque<fs::path> components;
    for (const auto& part : path.relative_path()) {
        if (!part.empty() && part != ".") {
            components.push_back(part);
        }
    }
    return components;
}

// A link's target without the prefix that asks Windows for a long path ("\\?\"), which
// names the same place.
fs::path plain_target(const fs::path& target) {
#ifdef _WIN32
    const std::wstring& text = target.native();
    if (text.rfind(L"\\\\?\\", 0) == 0) {
        return fs::path(text.substr(4));
    }
#endif
    return target;
}

// Absolute, with each link to a folder on its way that stands resolved to where it leads,
// as far as the path stands and can be read; the rest taken as written. Split into its
// non-empty components, so a trailing separator or "x/../y" changes nothing.
std::vector<fs::path> resolved_components(FileSystem& fs, const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);  // from the working folder: no disk call
    if (error) {
        absolute = path;
    }
    fs::path at = absolute.root_path();
    std::deque<fs::path> rest = components_below_root(absolute);
    bool standing = true;  // `at` stands, resolved; past that, only names are joined
    int links = 0;
    while (!rest.empty()) {
        const fs::path part = std::move(rest.front());
        rest.pop_front();
        if (part == "..") {
            if (at.has_relative_path()) {
                at = at.parent_path();
            }
            continue;
        }
        const fs::path next = at / part;
        if (standing) {
            const auto info = fs.status(next, false);
            standing = info.ok();
            if (standing && info->kind == EntryKind::folder_link && links < link_limit) {
                const auto folder = fs.open_folder(at, true);
                const auto link =
                    folder ? fs.read_link(**folder, part) : Result<FolderLink>(folder.error());
                if (link) {
                    ++links;
                    // Where it leads: from the root it names, or from the link's folder.
                    const fs::path target = plain_target(link->target);
                    if (target.has_root_directory()) {
                        at = (target.has_root_name() ? target.root_name() : at.root_name()) /
                             target.root_directory();
                    }
                    const auto below = components_below_root(target);
                    rest.insert(rest.begin(), below.begin(), below.end());
                    continue;
                }
            }
        }
        at = next;
    }
    std::vector<fs::path> components;
    if (!at.root_path().empty()) {
        components.push_back(at.root_path());
    }
    for (const auto& part : components_below_root(at)) {
        components.push_back(part);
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

// The identities of `path` and of every folder above it that can be looked at, nearest
// first.
std::vector<platform::FileIdentity> identities_up_from(FileSystem& fs, const fs::path& path) {
    std::vector<platform::FileIdentity> found;
    std::error_code error;
    fs::path at = fs::absolute(path, error).lexically_normal();
    if (error) {
        return found;
    }
    for (;;) {
        if (const auto identity = fs.identity(at, true)) {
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
bool lies_in_by_identity(FileSystem& fs, const fs::path& inner, const fs::path& outer) {
    const auto outer_identity = fs.identity(outer, true);
    if (!outer_identity) {
        if (says_gone(outer_identity.error())) {
            return false;  // nothing stands there to hold `inner`
        }
        throw fs::filesystem_error("cannot read", outer, outer_identity.error());
    }
    for (const auto& identity : identities_up_from(fs, inner)) {
        if (identity == *outer_identity) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool folders_overlap(FileSystem& fs, const fs::path& a, const fs::path& b) {
    const auto first = resolved_components(fs, a);
    const auto second = resolved_components(fs, b);
    // Names first, which also covers folders that do not exist yet; then identities, which
    // a second name (a bind mount, another drive letter) cannot hide.
    return starts_with(first, second) || starts_with(second, first) ||
           lies_in_by_identity(fs, a, b) || lies_in_by_identity(fs, b, a);
}

std::vector<platform::FileIdentity> identities_holding(FileSystem& fs, const fs::path& path) {
    std::vector<platform::FileIdentity> found = identities_up_from(fs, path);
    fs::path resolved;
    for (const auto& part : resolved_components(fs, path)) {
        resolved /= part;
    }
    for (const auto& identity : identities_up_from(fs, resolved)) {
        if (std::find(found.begin(), found.end(), identity) == found.end()) {
            found.push_back(identity);
        }
    }
    return found;
}

void refuse_overlapping_copy(FileSystem& fs, const fs::path& src, const fs::path& dst) {
    const auto source = resolved_components(fs, src);
    const auto destination = resolved_components(fs, dst);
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
