// The words of what a backup holds: its summary, its profiles, its password key, and the
// questions and statuses of restoring one profile and exporting bookmarks.
#include "core/texts.h"
#include "store/text/number_text.h"
#include "store/text/path_text.h"

namespace larkspan::text {

namespace fs = std::filesystem;
using store::display_path;
using store::utf8;

namespace {

// A missing count gives "? bookmarks", so an unread number is never shown as 0. Only exactly 1
// takes the singular: 0 gives "0 bookmarks", 1 gives "1 bookmark".
std::string count_of(const std::optional<std::size_t>& count, const char* one, const char* many) {
    if (!count) {
        return std::string("? ") + many;
    }
    return store::group_thousands(*count) + " " + (*count == 1 ? one : many);
}

}  // namespace

// Keeps three answers apart: an empty optional means the key could not be compared, which must not
// read as a key that differs.
std::string key_line(std::optional<bool> matches) {
    if (!matches) {
        return key_unknown;
    }
    return *matches ? key_opens : key_differs;
}

// Builds on the overload without the key and adds the warning after a blank line, so both forms
// ask the same question.
std::string restore_question(const store::Backup& backup, const fs::path& data_folder,
                             const BrowserKind& browser, std::optional<bool> key_matches) {
    std::string question = restore_question(backup, data_folder, browser);
    // An empty optional does not equal false, so the warning comes only when the key is known to
    // differ. Testing `!key_matches` instead would warn for the unknown case and stay silent for
    // the known one.
    if (key_matches == false) {
        question += std::string("\n\n") + key_warning;
    }
    return question;
}

// A profile without a name goes by its folder; an account, when there is one, follows in brackets,
// as in "Work (account)".
std::string profile_label(const browser_files::ProfileSummary& profile) {
    std::string label = profile.name ? *profile.name : profile.folder;
    if (profile.account) {
        label += " (" + *profile.account + ")";
    }
    return label;
}

std::string profile_counts(const browser_files::ProfileSummary& profile) {
    return count_of(profile.bookmarks, "bookmark", "bookmarks") + ", " +
           count_of(profile.extensions, "extension", "extensions");
}

// Either part may be missing, and the comma is written only between two present ones. With
// neither, the line is empty, which contents_panel relies on to leave out its own separator.
std::string browser_line(const browser_files::BackupSummary& summary, const BrowserKind& browser) {
    std::string line;
    if (summary.browser_version) {
        line = std::string(browser.short_name) + " " + *summary.browser_version;
    }
    if (summary.clean_exit) {
        line += std::string(line.empty() ? "" : ", ") +
                (*summary.clean_exit ? "closed cleanly" : "last closed by a crash");
    }
    return line;
}

std::string contents_panel(const BackupContents& contents, const BrowserKind& browser) {
    const browser_files::BackupSummary& summary = contents.summary;
    // What matters most first, on a line of its own: the rest may be cut at the panel's end.
    std::string panel = browser_line(summary, browser);
    // The full stop belongs to the browser's line, so without that line the panel opens directly
    // with the key's.
    panel += (panel.empty() ? "" : ". ") + key_line(contents.key_matches) + "\n";
    if (summary.profiles.empty()) {
        return panel + "No profiles found";
    }
    panel += summary.profiles.size() == 1 ? std::string("1 profile: ")
                                          : std::to_string(summary.profiles.size()) + " profiles: ";
    for (std::size_t i = 0; i < summary.profiles.size(); ++i) {
        const auto& profile = summary.profiles[i];
        // Two profiles read "2 profiles: Home: 12 bookmarks, 3 extensions; Work: ? bookmarks, 1
        // extension", the semicolon going before every profile but the first.
        panel += (i > 0 ? "; " : "") + profile_label(profile) + ": " + profile_counts(profile);
    }
    return panel;
}

std::string restore_choice_question(const store::Backup& backup, const fs::path& data_folder,
                                    const BrowserKind& browser, std::optional<bool> key_matches) {
    std::string question = "What should be restored from " + backup_and_time(backup) + " into " +
                           data_folder_words(&browser) + " " + display_path(data_folder) +
                           "? One profile leaves the other profiles as they are.";
    // As in restore_question, an unknown key adds no warning.
    if (key_matches == false) {
        question += std::string("\n\n") + key_warning;
    }
    return question;
}

std::string profile_choice(const browser_files::ProfileSummary& profile) {
    // The folder is named even when the label has already fallen back to it, so a profile without
    // a name shows its folder twice.
    return "Only the profile " + profile_label(profile) + ", folder " + profile.folder;
}

std::string profile_restore_complete_status(const std::string& profile_label,
                                            const std::vector<store::SkippedFile>& links,
                                            std::size_t caches_left_out) {
    std::string status = restore_complete_status(links, caches_left_out);
    // The label goes in right behind the opening words, ahead of what follows about links and
    // caches. This needs restore_complete_status to begin with restore_complete: with another
    // beginning, the label would land in the middle of a word, or insert would throw if the status
    // were shorter.
    return status.insert(std::string_view(restore_complete).size(), ": " + profile_label);
}

std::string browser_file_fault(const BrowserFileError& error) {
    const browser_files::FileFault& fault = error.fault;
    std::string how;
    // The kind decides which detail of the fault is used: the byte offset for the first two, the
    // place in `where` for a wrong shape. A new kind needs a case here, or the sentence is left
    // with a gap after its colon.
    switch (fault.kind) {
        case browser_files::JsonFault::not_json:
            how = "it is not JSON, or is cut short (at byte " +
                  store::group_thousands(fault.offset) + ")";
            break;
        case browser_files::JsonFault::too_deep:
            how = "it nests deeper than the browser reads (at byte " +
                  store::group_thousands(fault.offset) + ")";
            break;
        case browser_files::JsonFault::wrong_shape:
            how = "a value the browser always writes is missing or of another kind (" +
                  fault.where + ")";
            break;
    }
    return "This file of the browser's cannot be read as the browser writes it: " + how +
           ", so nothing was changed: " + display_path(error.file);
}

std::string bookmarks_file_name(const store::Backup& backup, const std::string& profile) {
    return "Bookmarks " + utf8(backup.name) + " " + profile + ".html";
}

std::string bookmarks_exported(std::size_t links, const fs::path& file) {
    // The plain number converts to a filled optional, so count_of cannot answer "?" here.
    return "Exported " + count_of(links, "bookmark", "bookmarks") + " to " + display_path(file) +
           ". Import the file with the browser's Import bookmarks, which adds and never "
           "removes.";
}

}  // namespace larkspan::text
