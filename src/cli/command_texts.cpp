#include "cli/command_texts.h"

#include <algorithm>

#include "core/backup_age.h"
#include "core/texts.h"

namespace larkspan::cli {

namespace fs = std::filesystem;
using std::chrono::minutes;
using std::chrono::seconds;
using store::utf8;

std::string dry_run_line(const std::string& name, const KeepDecision& decision) {
    if (decision.for_space) {
        return "remove  " + name + "  (for free space)";
    }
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
           text::format_size(freed) + " freed.";
}

std::string not_due_note(const std::string& newest_name, std::chrono::seconds age,
                         std::chrono::seconds interval) {
    const seconds shown = age < seconds{0} ? seconds{0} : age;
    return "No backup taken: the newest, " + newest_name + ", is " +
           (shown < minutes{1} ? std::string("less than a minute") : duration_text(shown)) +
           " old, newer than " + duration_text(interval) + ".";
}

std::string no_browser_chosen(const NoBrowserChosen& none) {
    std::string choices;
    for (const BrowserKind* browser : none.choices) {
        choices += std::string(choices.empty() ? "" : ", ") + std::string(browser->id) + " (" +
                   std::string(browser->name) + ")";
    }
    if (none.why == NoBrowserChosen::Why::unknown) {
        return "no browser has the id '" + none.asked + "'; the ids are " + choices;
    }
    return "several browsers are here: " + choices +
           ". Say which with --browser ID, or choose one in the window";
}

std::string browser_open_note() {
    return "No backup taken: the browser is open, and this backup is only taken while it is "
           "closed. Nothing was ended.";
}

namespace {

// "daily, keeping the last 3, 7 daily" or "daily, keeping every backup".
std::string settings_text(const ScheduleSettings& settings) {
    return interval_word(settings.interval) + ", keeping " +
           (settings.keep.any() ? keep_rules_text(settings.keep) : std::string("every backup"));
}

// The command that turns them on again with these settings.
std::string turn_on_command(const ScheduleSettings& settings) {
    std::string command = "larkspan schedule " + interval_word(settings.interval);
    for (const auto& word : keep_arguments(settings.keep)) {
        command += " " + word;
    }
    return command;
}

// Why the system does not run them, where the record says they were turned on by `via`.
std::string not_running(ScheduleVia via) {
    switch (via) {
        case ScheduleVia::systemd:
            return "its timer is not enabled now, or its units are gone";
        case ScheduleVia::task_scheduler:
            return "the task is gone now, or disabled";
        case ScheduleVia::crontab:
            return "no line of your crontab runs them (crontab -l)";
    }
    return "the system does not run them now";
}

}  // namespace

std::string install_text(const ScheduleInstall& install, const ScheduleRecord& record) {
    if (install.via != ScheduleVia::crontab) {
        return schedule_status_text({record, install.via});
    }
    return "No user service manager runs here, so nothing was installed. To back up "
           "automatically, add this line to your crontab (crontab -e):\n\n" +
           install.crontab_line +
           "\n\nLarkspan remembers the settings, and warns at start-up when no automatic "
           "backup has been made for a while.";
}

std::string off_text(const ScheduleStatus& off) {
    if (off.running == ScheduleVia::crontab) {
        return "Automatic backups are off for Larkspan, but a line in your crontab still runs "
               "them, keep rules included: remove it with crontab -e.";
    }
    if (off.running) {
        return "Automatic backups are off for Larkspan, but they still run " +
               scheduler_words(*off.running) + ".";
    }
    return "Automatic backups are off.";
}

std::string schedule_status_text(const ScheduleStatus& status) {
    const std::optional<ScheduleRecord>& record = status.record;
    if (status.running && record) {
        return "Automatic backups are on: " + settings_text(record->settings) + ", " +
               scheduler_words(*status.running) + ".";
    }
    if (status.running) {
        return "Automatic backups are on, " + scheduler_words(*status.running) +
               ", but what they were turned on with is not known here. \"larkspan schedule "
               "off\" turns them off; \"larkspan schedule daily\" (or hourly, weekly) sets them "
               "anew.";
    }
    if (!record) {
        return "Automatic backups are off.";
    }
    return "Automatic backups are off: they were turned on (" + settings_text(record->settings) +
           ") " + scheduler_words(record->via) + ", but " + not_running(record->via) + ". \"" +
           turn_on_command(record->settings) + "\" turns them on again.";
}

std::string last_run_text(const std::vector<store::RunRecord>& runs) {
    return runs.empty() ? "No automatic run yet."
                        : "Last automatic run: " + text::run_text(runs.back());
}

std::string results_not_written(const std::error_code& error) {
    return "larkspan: the results could not be written: " +
           (error == std::errc::bad_file_descriptor ? std::string("standard output was closed")
                                                    : error.message());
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
        parts.push_back(text::group_thousands(listed) + " of " + text::files(result.files) +
                        (listed == 1 ? " does" : " do") + " not match");
    }
    if (unexpected > 0) {
        parts.push_back(text::files(unexpected) + (unexpected == 1 ? " is" : " are") +
                        " not in its manifest");
    }
    if (unreadable > 0) {
        parts.push_back(text::group_thousands(unreadable) + " could not be read");
    }
    std::string text = name;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == parts.size() ? ", and " : ", ") + parts[i];
    }
    return text + "\n" + lines;
}

std::string show_text(const store::Backup& backup, const BackupContents& contents,
                      const BrowserKind& browser) {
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
    if (const std::string line = text::browser_line(summary, browser); !line.empty()) {
        out += line + "\n";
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
                                     const fs::path& data_folder, const BrowserKind& browser,
                                     std::optional<bool> key_matches) {
    std::string question =
        "Restore the profile folder \"" + profile + "\" of " + text::backup_and_time(backup) +
        " in place of the one in " + text::data_folder_words(&browser) + " " +
        text::display_path(data_folder) + "? Every other profile stays as it is.";
    if (key_matches == false) {
        question += std::string("\n") + text::key_warning;
    }
    return question;
}

}  // namespace larkspan::cli
