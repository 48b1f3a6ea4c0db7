/*
 * Gathers reports on what a walk over a backup came upon and turns them into a list of problems.
 * Each report marks the manifest entry or link it accounts for, and adds to found_ only what is
 * wrong; problems() then takes what stayed unmarked as missing. The marks go by position in the
 * manifest's own vectors and are sized once, at construction, so the manifest must not change
 * while a check is in use. The mutex guards the marks and found_, while lookups in the manifest
 * run outside it.
 */
#include "store/backup/manifest_check.h"

#include <algorithm>

namespace larkspan::store {

namespace fs = std::filesystem;

ManifestCheck::ManifestCheck(const Manifest& manifest)
    : manifest_(manifest),
      seen_(manifest.entries().size(), false),
      links_seen_(manifest.links().size(), false) {}

void ManifestCheck::read(const PathText& rel_path, std::uint64_t bytes, const ContentHash& hash) {
    // Handed on before the lock is taken: the other read locks the same mutex, which is not
    // recursive.
    if (const ManifestEntry* entry = manifest_.find(rel_path)) {
        read(*entry, bytes, hash);
        return;
    }
    const std::lock_guard lock(mutex_);
    found_.push_back({fs::path(rel_path), FileProblem::Kind::unexpected, {}});
}

void ManifestCheck::read(const ManifestEntry& entry, std::uint64_t bytes, const ContentHash& hash) {
    // The position comes from the entry's address, so `entry` must be the element inside the
    // manifest's vector, not a copy of it.
    const auto index = static_cast<std::size_t>(&entry - manifest_.entries().data());
    const std::lock_guard lock(mutex_);
    seen_.at(index) = true;
    if (entry.size != bytes || entry.hash != hash) {
        found_.push_back({fs::path(entry.path), FileProblem::Kind::damaged, {}});
    }
}

void ManifestCheck::unreadable(const fs::path& rel_path, std::string reason) {
    const std::lock_guard lock(mutex_);
    if (const auto index = manifest_.index_of(rel_path.native())) {
        seen_[*index] = true;  // said once, as unreadable
    }
    found_.push_back({rel_path, FileProblem::Kind::unreadable, std::move(reason)});
}

void ManifestCheck::link(const PathText& rel_path, const fs::path& target) {
    const ManifestLink* known = manifest_.find_link(rel_path);
    const auto file = manifest_.index_of(rel_path);
    const std::lock_guard lock(mutex_);
    if (known != nullptr) {
        links_seen_[static_cast<std::size_t>(known - manifest_.links().data())] = true;
        if (known->target != target) {
            found_.push_back({fs::path(rel_path), FileProblem::Kind::damaged, {}});
        }
        return;
    }
    if (file) {
        // The file's place is accounted for, by something else, so it is reported as damaged and
        // not also as missing.
        seen_[*file] = true;
    }
    found_.push_back({fs::path(rel_path),
                      file ? FileProblem::Kind::damaged : FileProblem::Kind::unexpected,
                      {}});
}

void ManifestCheck::not_a_file(const PathText& rel_path) {
    // Only files are looked up: where the manifest names a link, this gives unexpected, and the
    // link's own missing report is dropped as a duplicate in problems().
    const auto file = manifest_.index_of(rel_path);
    const std::lock_guard lock(mutex_);
    if (file) {
        seen_[*file] = true;
    }
    found_.push_back({fs::path(rel_path),
                      file ? FileProblem::Kind::damaged : FileProblem::Kind::unexpected,
                      {}});
}

std::vector<FileProblem> ManifestCheck::problems() const {
    const std::lock_guard lock(mutex_);
    // The reports come before the missing ones added below, so where both name one path, the
    // report is what stays.
    std::vector<FileProblem> problems = found_;
    // A folder that could not be read hides its files; they are not missing.
    std::vector<PathText> unread_folders;
    for (const auto& problem : found_) {
        if (problem.kind == FileProblem::Kind::unreadable) {
            // With the separator at its end, an unread "a/b" hides "a/b/c" but not "a/bc".
            unread_folders.push_back(problem.path.native() + fs::path::preferred_separator);
        }
    }
    const auto& entries = manifest_.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (seen_[i]) {
            continue;
        }
        const PathText& path = entries[i].path;
        const bool hidden =
            std::any_of(unread_folders.begin(), unread_folders.end(),
                        [&path](const PathText& folder) { return path.starts_with(folder); });
        if (!hidden) {
            problems.push_back({fs::path(path), FileProblem::Kind::missing, {}});
        }
    }
    const auto& links = manifest_.links();
    for (std::size_t i = 0; i < links.size(); ++i) {
        const PathText& path = links[i].path;
        const bool hidden =
            std::any_of(unread_folders.begin(), unread_folders.end(),
                        [&path](const PathText& folder) { return path.starts_with(folder); });
        if (!links_seen_[i] && !hidden) {
            problems.push_back({fs::path(path), FileProblem::Kind::missing, {}});
        }
    }
    // Stable, so that of two reports of one path (a copy and a look at the entries both
    // came upon it) the first stays.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const FileProblem& a, const FileProblem& b) {
                         return a.path.native() < b.path.native();
                     });
    // std::unique drops only neighbours, so it relies on the sort by path just above.
    problems.erase(
        std::unique(problems.begin(), problems.end(),
                    [](const FileProblem& a, const FileProblem& b) { return a.path == b.path; }),
        problems.end());
    return problems;
}

}  // namespace larkspan::store
