/*
 * Makes names below one folder match in any case by changing them to the spelling on disk before
 * inner() sees them. other_case does the search; as_named falls back to the name given, while
 * make_folder, make_link and link turn a match into file_exists. Handles are looked up in paths_
 * to learn where they stand, so the calls that open a folder pass their result through noted. A
 * handle missing from paths_ gets no case matching.
 */
#include "support/case_blind_file_system.h"

#include <algorithm>

#include "store/fs/case_names.h"

namespace larkspan::test {

namespace fs = std::filesystem;
using namespace store;

bool CaseBlindFileSystem::blind(const fs::path& path) const {
    // Compares whole path components, so "/m/ab" is not below "/m/a", while "/m/a" itself counts
    // as below. The comparison is exact in case, and the four-iterator form copes with a path
    // shorter than below_.
    const auto [end, _] = std::mismatch(below_.begin(), below_.end(), path.begin(), path.end());
    return end == below_.end();
}

Result<std::unique_ptr<Folder>> CaseBlindFileSystem::noted(Result<std::unique_ptr<Folder>> opened,
                                                           const fs::path& path) {
    if (opened) {
        const std::lock_guard lock(mutex_);
        // Assigned, not inserted, since a new handle may have the address of a dropped one and
        // must replace its path.
        paths_[opened->get()] = path;
    }
    return opened;
}

std::optional<fs::path> CaseBlindFileSystem::other_case(const Folder& folder,
                                                        const fs::path& name) {
    {
        // Held for the lookup only, so the slower calls to inner() run unlocked.
        const std::lock_guard lock(mutex_);
        const auto at = paths_.find(&folder);
        if (at == paths_.end() || !blind(at->second)) {
            return std::nullopt;
        }
    }
    // An exact match wins over one in another case. Links are not followed, so a link whose target
    // is gone still counts as standing.
    if (inner().status(folder, name, false)) {
        return std::nullopt;
    }
    const auto entries = inner().list(folder);
    if (!entries) {
        return std::nullopt;
    }
    const PathText key = case_key(name);
    for (const auto& entry : *entries) {
        // With "Photo.TXT" on disk, asking for "photo.txt" returns "Photo.TXT"; where several
        // names are alike, the first listed is taken.
        if (case_key(entry.name) == key) {
            return entry.name;
        }
    }
    return std::nullopt;
}

fs::path CaseBlindFileSystem::as_named(const Folder& folder, const fs::path& name) {
    return other_case(folder, name).value_or(name);
}

fs::path CaseBlindFileSystem::as_named(const fs::path& path) {
    // The parent must lie in the case-blind folder, so with below_ at "/m", "/m" itself is left as
    // given and "/m/a" is looked up.
    if (!path.has_filename() || !path.has_parent_path() || !blind(path.parent_path())) {
        return path;
    }
    // open_folder comes back to this function with the parent's path, one name shorter each time,
    // and the recursion ends once a parent is outside below_.
    const auto parent = open_folder(path.parent_path(), true);
    if (!parent) {
        // The path goes on unchanged, leaving the caller's own call to inner() to report the
        // error.
        return path;
    }
    return path.parent_path() / as_named(**parent, path.filename());
}

Result<std::unique_ptr<Folder>> CaseBlindFileSystem::open_folder(const fs::path& path,
                                                                 bool follow_link) {
    const fs::path named = as_named(path);
    return noted(inner().open_folder(named, follow_link), named);
}

Result<std::unique_ptr<Folder>> CaseBlindFileSystem::open_folder(const Folder& parent,
                                                                 const fs::path& name) {
    const fs::path named = as_named(parent, name);
    fs::path path;
    {
        const std::lock_guard lock(mutex_);
        // An unknown parent leaves the path empty, so the child gets no case matching either.
        if (const auto at = paths_.find(&parent); at != paths_.end()) {
            path = at->second / named;
        }
    }
    return noted(inner().open_folder(parent, named), path);
}

Result<std::unique_ptr<Folder>> CaseBlindFileSystem::open_parent(const Folder& folder) {
    fs::path path;
    {
        const std::lock_guard lock(mutex_);
        if (const auto at = paths_.find(&folder); at != paths_.end()) {
            // Going up from below_ itself gives a path outside it, where names are case-sensitive
            // again.
            path = at->second.parent_path();
        }
    }
    return noted(inner().open_parent(folder), path);
}

Result<FileInfo> CaseBlindFileSystem::status(const Folder& folder, const fs::path& name,
                                             bool follow_link) {
    return inner().status(folder, as_named(folder, name), follow_link);
}

Result<FileInfo> CaseBlindFileSystem::status(const fs::path& path, bool follow_link) {
    return inner().status(as_named(path), follow_link);
}

std::error_code CaseBlindFileSystem::make_folder(const Folder& parent, const fs::path& name) {
    // An exact duplicate is not caught here, as other_case returns nothing for it: inner() answers
    // for that one.
    if (other_case(parent, name)) {
        return std::make_error_code(std::errc::file_exists);
    }
    return inner().make_folder(parent, name);
}

std::error_code CaseBlindFileSystem::remove(const Folder& folder, const Entry& entry) {
    // Only the name is changed in the copy; the entry's other fields reach inner() as the caller
    // gave them.
    Entry named = entry;
    named.name = as_named(folder, entry.name);
    return inner().remove(folder, named);
}

std::error_code CaseBlindFileSystem::make_link(const Folder& folder, const fs::path& name,
                                               const FolderLink& link) {
    if (other_case(folder, name)) {
        return std::make_error_code(std::errc::file_exists);
    }
    return inner().make_link(folder, name, link);
}

std::error_code CaseBlindFileSystem::link(const Folder& from, const Folder& to,
                                          const fs::path& name) {
    if (other_case(to, name)) {
        return std::make_error_code(std::errc::file_exists);
    }
    return inner().link(from, to, name);
}

Result<platform::FileIdentity> CaseBlindFileSystem::identity(const fs::path& path,
                                                             bool follow_link) {
    return inner().identity(as_named(path), follow_link);
}

Result<std::unique_ptr<File>> CaseBlindFileSystem::open_file(const Folder& folder,
                                                             const fs::path& name) {
    return inner().open_file(folder, as_named(folder, name));
}

Result<NewFile> CaseBlindFileSystem::create_file(const Folder& folder, const fs::path& name,
                                                 Creation how, std::optional<std::uint32_t> bits) {
    // Creating "a.txt" exclusively where "A.txt" stands becomes a replace of "A.txt"; where
    // "a.txt" itself stands, the call stays exclusive.
    if (const auto taken = other_case(folder, name)) {
        // The driver does not refuse an exclusive creation: the file that stands is reused.
        return inner().create_file(folder, *taken,
                                   how == Creation::exclusive ? Creation::replace : how, bits);
    }
    return inner().create_file(folder, name, how, bits);
}

}  // namespace larkspan::test
