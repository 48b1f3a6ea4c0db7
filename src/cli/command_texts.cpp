#include "cli/command_texts.h"

#include <algorithm>

#include "core/backup_age.h"
#include "core/texts.h"
#include "store/folder_size.h"
#include "store/number_text.h"
#include "store/path_text.h"

namespace larkspan::cli {

namespace fs = std::filesystem;
using std::chrono::minutes;
using std::chrono::seconds;
using store::utf8;

std::string dry_run_line(const std::string& name, const KeepDecision& decision) {
    if (!decision.keep()) {
        return "remove  " + name;
    }
    std::string line = "keep    " + name + "  (";
    for (std::size_t i = 0; i < decision.reasons.size(); ++i) {
        line += (i > 0 ? ", " : "") + keep_reason_text(decision.reasons[i]);
    }
    return line + ")";
}

std::string removed_line(const std::string& name) {
    return "Removed " + name;
}

std::string prune_summary(std::size_t removed, std::uintmax_t free_before,
                          std::uintmax_t free_after) {
    const std::uintmax_t freed = free_after > free_before ? free_after - free_before : 0;
    return "Removed " + std::to_string(removed) + (removed == 1 ? " backup; " : " backups; ") +
           store::format_size(freed) + " freed.";
}

std::string not_due_note(const std::string& newest_name, std::chrono::seconds age,
                         std::chrono::seconds interval) {
    const seconds shown = age < seconds{0} ? seconds{0} : age;
    return "No backup taken: the newest, " + newest_name + ", is " +
           (shown < minutes{1} ? std::string("less than a minute") : duration_text(shown)) +
           " old, newer than " + duration_text(interval) + ".";
}

std::string browser_open_note() {
    return "No backup taken: the browser is open, and this backup is only taken while it is "
           "closed. Nothing was ended.";
}

std::string install_text(const ScheduleInstall& install, const ScheduleRecord& record) {
    if (install.via != ScheduleVia::crontab) {
        return schedule_status_text(record);
    }
    return "No user service manager runs here, so nothing was installed. To back up "
           "automatically, add this line to your crontab (crontab -e):\n\n" +
           install.crontab_line +
           "\n\nLarkspan remembers the settings, and warns at start-up when no automatic "
           "backup has been made for a while.";
}

std::string off_text(const std::optional<ScheduleRecord>& was) {
    if (!was || was->via != ScheduleVia::crontab) {
        return schedule_status_text(std::nullopt);
    }
    return "Automatic backups are off for Larkspan. If you added the line it gave you to your "
           "crontab, that line still runs them, keep rules included: remove it with crontab -e.";
}

std::string schedule_status_text(const std::optional<ScheduleRecord>& record) {
    if (!record) {
        return "Automatic backups are off.";
    }
    std::string text = "Automatic backups are on: " + interval_word(record->settings.interval);
    if (record->settings.keep.any()) {
        text += ", keeping " + keep_rules_text(record->settings.keep);
    } else {
        text += ", keeping every backup";
    }
    return text + ", " + scheduler_words(record->via) + ".";
}

std::string last_run_text(const std::vector<store::RunRecord>& runs) {
    return runs.empty() ? "No automatic run yet."
                        : "Last automatic run: " + store::run_text(runs.back());
}

std::string verify_report(const fs::path& backup, const VerifyResult& result) {
    const std::string name = utf8(backup) + ": ";
    switch (result.manifest.kind) {
        case store::ManifestState::Kind::missing:
            return name + "no manifest, so it cannot be checked\n";
        case store::ManifestState::Kind::damaged:
            return name + "its manifest cannot be trusted: " +
                   text::manifest_problem(result.manifest.problem, result.manifest.error) + "\n";
        case store::ManifestState::Kind::whole:
            break;
    }
    if (result.problems.empty()) {
        return name + (result.files == 1 ? "its 1 file matches\n"
                                         : "all " + text::files(result.files) + " match\n");
    }
    // Only damaged and missing files are sure to be of the manifest's count: one it does
    // not list, and what could not be read (a file, or a folder hiding several), are apart.
    std::size_t listed = 0;
    std::size_t unexpected = 0;
    std::size_t unreadable = 0;
    std::string lines;
    for (const auto& problem : result.problems) {
        std::string kind;
        switch (problem.kind) {
            case store::FileProblem::Kind::damaged:
                kind = "damaged   ";
                ++listed;
                break;
            case store::FileProblem::Kind::missing:
                kind = "missing   ";
                ++listed;
                break;
            case store::FileProblem::Kind::unexpected:
                kind = "unexpected";
                ++unexpected;
                break;
            case store::FileProblem::Kind::unreadable:
                kind = "unreadable";
                ++unreadable;
                break;
        }
        lines += "  " + kind + "  " + utf8(problem.path);
        if (!problem.reason.empty()) {
            lines += " (" + problem.reason + ")";
        }
        lines += "\n";
    }
    std::vector<std::string> parts;
    if (listed > 0) {
        parts.push_back(store::group_thousands(listed) + " of " + text::files(result.files) +
                        (listed == 1 ? " does" : " do") + " not match");
    }
    if (unexpected > 0) {
        parts.push_back(text::files(unexpected) + (unexpected == 1 ? " is" : " are") +
                        " not in its manifest");
    }
    if (unreadable > 0) {
        parts.push_back(store::group_thousands(unreadable) + " could not be read");
    }
    std::string text = name;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == parts.size() ? ", and " : ", ") + parts[i];
    }
    return text + "\n" + lines;
}

std::string show_text(const store::Backup& backup, const BackupContents& contents) {
    const browser_files::BackupSummary& summary = contents.summary;
    std::string out = text::backup_and_time(backup) + "\n";
    if (summary.profiles.empty()) {
        out += "No profiles found.\n";
    } else {
        std::size_t folder_width = 0;
        std::size_t label_width = 0;
        for (const auto& profile : summary.profiles) {
            folder_width = std::max(folder_width, profile.folder.size());
            label_width = std::max(label_width, text::profile_label(profile).size());
        }
        out += summary.profiles.size() == 1
                   ? "1 profile:\n"
                   : std::to_string(summary.profiles.size()) + " profiles:\n";
        for (const auto& profile : summary.profiles) {
            const std::string label = text::profile_label(profile);
            out += "  " + profile.folder + std::string(folder_width - profile.folder.size(), ' ') +
                   "  " + label + std::string(label_width - label.size(), ' ') + "  " +
                   text::profile_counts(profile) + "\n";
        }
    }
    if (const std::string browser = text::browser_line(summary); !browser.empty()) {
        out += browser + "\n";
    }
    out += text::key_line(contents.key_matches) + "\n";
    if (!contents.recorded) {
        out += "(This backup keeps no summary of its own: read from its files now.)\n";
    }
    return out;
}

std::string bookmark_diff_text(const std::string& profile, const std::string& older,
                               const std::string& newer, const browser_files::BookmarkDiff& diff) {
    std::string out = "Bookmarks of " + profile + ", " + older + " -> " + newer + ":\n";
    if (diff.empty()) {
        return out + "No bookmark was added, removed or moved.\n";
    }
    const auto link = [](const browser_files::BookmarkChange& change) {
        return (change.title.empty() ? std::string("(no title)") : change.title) + " <" +
               change.url + ">";
    };
    for (const auto& change : diff.added) {
        out += "added    " + change.folder + "  " + link(change) + "\n";
    }
    for (const auto& change : diff.removed) {
        out += "removed  " + change.folder + "  " + link(change) + "\n";
    }
    for (const auto& change : diff.moved) {
        out +=
            "moved    " + change.from_folder + " -> " + change.folder + "  " + link(change) + "\n";
    }
    return out + std::to_string(diff.added.size()) + " added, " +
           std::to_string(diff.removed.size()) + " removed, " + std::to_string(diff.moved.size()) +
           " moved.\n";
}

std::string restore_profile_question(const store::Backup& backup, const std::string& profile,
                                     const fs::path& data_folder, std::optional<bool> key_matches) {
    std::string question = "Restore the profile folder \"" + profile + "\" of " +
                           text::backup_and_time(backup) + " in place of the one in " +
                           store::display_path(data_folder) +
                           "? Every other profile stays as it is.";
    if (key_matches == false) {
        question += std::string("\n") + text::key_warning;
    }
    return question;
}

}  // namespace larkspan::cli
