/*
 * Answers what a backup holds and what its bookmarks are, without writing to the backup or to the
 * data folder. A backup's contents come from the summary stored in it, or are worked out from its
 * browser files where that cannot be had, and are then set against today's Local State. All
 * bookmark reading goes through bookmarks_in, which takes a backup's folder or the live data
 * folder alike. Comparing and exporting build on it, so they share its choice of profile and its
 * errors.
 */
#include "core/backup_service.h"
#include "core/browser_contents.h"
#include "core/browser_files/bookmark_html.h"
#include "core/browser_files/summary_json.h"
#include "core/service_steps.h"
#include "store/backup/summary_file.h"
#include "store/fault/error.h"
#include "store/fs/small_file.h"
#include "store/text/path_text.h"

namespace larkspan {

namespace fs = std::filesystem;
using service_steps::require_profile;

namespace {

std::string fault_summary(const fs::path& file) {
    return "the browser's file " + store::utf8(file) + " does not read as the browser writes it";
}

}  // namespace

// The summary is built from this->file because the parameter of the same name has been moved from
// by then. This needs the member file to be declared before summary_, as members are initialised
// in the order of their declaration.
BrowserFileError::BrowserFileError(fs::path file, browser_files::FileFault fault)
    : file(std::move(file)), fault(std::move(fault)), summary_(fault_summary(this->file)) {}

std::optional<bool> BackupService::key_matches_today(
    const browser_files::BackupSummary& summary) const {
    // No text for today's Local State gives nothing rather than false: there is no key to compare
    // with, which is not the same as a key that differs.
    const auto today = browser_contents::text_of(*fs_, places_.data_folder / "Local State");
    if (!today) {
        return std::nullopt;
    }
    return browser_files::key_matches(summary, *today);
}

BackupContents BackupService::contents(const store::Backup& backup) const {
    BackupContents contents;
    if (const auto text = store::read_summary_text(*fs_, backup.path)) {
        if (auto recorded = browser_files::read_summary(*text)) {
            contents.summary = std::move(*recorded);
            contents.recorded = true;
        }
    }
    // Reached both when there is no summary text and when read_summary rejects it; recorded stays
    // false, so callers can tell a worked-out summary from a stored one.
    if (!contents.recorded) {
        contents.summary =
            browser_files::summarize(browser_contents::browser_files_in(*fs_, backup.path));
    }
    // Compared afresh on each call, even for a recorded summary, since today's Local State may
    // have changed since.
    contents.key_matches = key_matches_today(contents.summary);
    return contents;
}

std::optional<bool> BackupService::key_matches(const store::Backup& backup) const {
    return contents(backup).key_matches;
}

ProfileBookmarks BackupService::bookmarks_in(const fs::path& folder,
                                             const std::optional<std::string>& profile,
                                             bool in_backup) const {
    ProfileBookmarks result;
    if (profile) {
        require_profile(*fs_, folder, *profile, in_backup);
        result.profile = *profile;
    } else {
        const auto local_state = browser_contents::text_of(*fs_, folder / "Local State");
        const auto profiles = browser_contents::profiles_in(*fs_, folder, local_state, !in_backup);
        if (profiles.empty()) {
            throw store::Error(store::fault::NoSuchProfile{"Default", folder});
        }
        const bool has_default =
            std::find(profiles.begin(), profiles.end(), "Default") != profiles.end();
        // With "Profile 1" and "Profile 2" listed and no "Default", the first in the list,
        // "Profile 1", is taken.
        result.profile = has_default ? "Default" : profiles.front();
    }
    const fs::path file = folder / store::path_from_utf8(result.profile) / "Bookmarks";
    store::WholeFile read = store::read_whole_file(*fs_, file, browser_contents::file_limit);
    switch (read.kind) {
        case store::WholeFile::Kind::missing:
            // The result still names the profile, and its tree stays as it was constructed.
            return result;  // the browser writes it at the first bookmark
        case store::WholeFile::Kind::unreadable:
            throw fs::filesystem_error("cannot read", file, read.error);
        case store::WholeFile::Kind::too_large:
            throw fs::filesystem_error("cannot read", file,
                                       std::make_error_code(std::errc::file_too_large));
        case store::WholeFile::Kind::read:
            break;
    }
    auto tree = browser_files::read_bookmarks(read.content);
    if (!tree) {
        throw BrowserFileError(file, tree.fault());
    }
    result.tree = std::move(tree).value();
    return result;
}

ProfileBookmarks BackupService::bookmarks(const store::Backup& backup,
                                          const std::optional<std::string>& profile) const {
    return bookmarks_in(backup.path, profile, true);
}

ProfileBookmarks BackupService::bookmarks_today(const std::optional<std::string>& profile) const {
    return bookmarks_in(places_.data_folder, profile, false);
}

BackupService::BookmarkChanges BackupService::bookmark_changes(
    const store::Backup& older, const std::optional<store::Backup>& newer,
    const std::optional<std::string>& profile) const {
    // If the older backup has no "Default" and yields "Profile 1", the newer side is asked for
    // "Profile 1" by name, even if it has a "Default" of its own.
    const ProfileBookmarks before = bookmarks(older, profile);
    // The same profile on both sides, whichever the first side chose.
    const ProfileBookmarks after =
        newer ? bookmarks(*newer, before.profile) : bookmarks_today(before.profile);
    return {before.profile, browser_files::diff_bookmarks(before.tree, after.tree)};
}

ProfileBookmarks BackupService::export_bookmarks(const store::Backup& backup,
                                                 const std::optional<std::string>& profile,
                                                 const fs::path& file, bool replace) const {
    // Read in full before the target is written, so a missing profile or unreadable bookmarks
    // leave an existing file as it was.
    ProfileBookmarks exported = bookmarks(backup, profile);
    store::put_file_content(*fs_, file, browser_files::bookmarks_html(exported.tree), replace);
    return exported;
}

}  // namespace larkspan
