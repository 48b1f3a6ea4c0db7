#include "core/texts.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>

#include "platform/local_time.h"
#include "store/fault/error.h"
#include "store/fs/retry_rule.h"
#include "store/text/number_text.h"
#include "store/text/path_text.h"
#include "store/text/size_text.h"

namespace larkspan::text {

namespace fs = std::filesystem;

namespace {

// How many skipped files a box names; the rest are counted or left out.
constexpr std::size_t skipped_files_named = 20;
constexpr std::uintmax_t files_per_status = 50;

std::string cut_off_detail(store::CutOffSituation situation, const fs::path& path,
                           const fs::path& other) {
    switch (situation) {
        case store::CutOffSituation::copy_not_put_in_place:
            return "The restored copy could not be put in place: " + utf8(path);
        case store::CutOffSituation::new_data_folder_since:
            return "A restore was cut off, and a new data folder was made since. Nothing was "
                   "removed. The data folder from before the restore: " +
                   utf8(path) + "; the restored copy: " + utf8(other);
        case store::CutOffSituation::data_folder_not_put_back:
            return "The data folder could not be put back: " + utf8(path);
        case store::CutOffSituation::not_left_by_a_restore:
            return "This folder carries a name a restore works under, but no restore of this "
                   "program left it there, so it was left as it is. Move it elsewhere before "
                   "restoring: " +
                   utf8(path);
        case store::CutOffSituation::replaced_folder_left:
            return "The restore had put its copy in place, but that copy is no longer the data "
                   "folder. The data folder it replaced was being removed, so what is left of it "
                   "may be incomplete; it was left as it is. Remove it once you no longer need "
                   "it: " +
                   utf8(path);
        case store::CutOffSituation::swap_not_confirmed:
            return "A restore put its copy in place, but the system could not confirm that on "
                   "the disk, so the data folder from before the restore was kept. Once the "
                   "restored data folder is as you want it, remove the one from before "
                   "yourself (until then, no restore starts): " +
                   utf8(path);
        case store::CutOffSituation::none:
            break;
    }
    return "A restore was cut off and left folders beside the data folder: " + utf8(path);
}

// Why a file or folder was held, once the program waited for it in vain.
std::string held_note() {
    return "Another program (a virus scanner, the search indexer or a sync client, say) held "
           "it for over " +
           std::to_string(store::held_wait_seconds) + " seconds.";
}

// The system's `code` for `path`, and, when another program held it, that note.
std::string refusal(const std::error_code& code, const fs::path& path) {
    std::string text = code.message() + ": " + display_path(path);
    if (store::was_held_too_long(code)) {
        text += "\n\n" + held_note();
    }
    return text;
}

// `text` with its first letter a capital.
std::string capital(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') {
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    }
    return text;
}

// "Chrome User Data folder was not found", as it has always been put.
std::string folder_not_found(const BrowserKind* browser) {
    return browser != nullptr ? std::string(browser->short_name) + " User Data folder was not found"
                              : std::string("The browser's User Data folder was not found");
}

// The words of each fault, naming the data folder as `browser`'s. Every fault has an
// overload here, or this does not build.
struct FaultWords {
    const BrowserKind* browser = nullptr;

    std::string folder() const { return data_folder_words(browser); }

    std::string operator()(const store::fault::DataFolderMissing& f) const {
        return folder_not_found(browser) + ": " + display_path(f.data_folder);
    }
    std::string operator()(const store::fault::DataFolderNotPlaced& f) const {
        if (f.variable.empty()) {
            return "The place of " + folder() +
                   " is not known, as the environment gives no full path for it; nothing was "
                   "changed: " +
                   display_path(f.data_folder);
        }
        if (f.value.empty()) {
            return "The place of " + folder() +
                   " is not known, as the environment variable that gives it, " + f.variable +
                   ", is not set; nothing was changed: " + display_path(f.data_folder);
        }
        return "The place of " + folder() +
               " is not known: the environment variable that gives it, " + f.variable +
               ", is set to \"" + utf8(f.value) +
               "\", which is not an absolute path; nothing was changed: " +
               display_path(f.data_folder);
    }
    std::string operator()(const store::fault::DataFolderEmpty& f) const {
        return capital(folder()) +
               " holds no files, so there is nothing to back up (is the disk it is on "
               "connected?): " +
               display_path(f.data_folder);
    }
    std::string operator()(const store::fault::BackupMissing& f) const {
        return "The backup folder no longer exists: " + display_path(f.backup);
    }
    std::string operator()(const store::fault::BackupEmpty& f) const {
        return "The backup folder holds no files, so nothing was changed: " +
               display_path(f.backup);
    }
    std::string operator()(const store::fault::NoBackups&) const { return "No backups found."; }
    std::string operator()(const store::fault::NoSuchBackup& f) const {
        return "There is no backup named \"" + utf8(f.name) + "\" in " + display_path(f.root) + ".";
    }
    std::string operator()(const store::fault::RootOverlapsData& f) const {
        return "Backups cannot be kept inside " + folder() +
               ", nor in a folder that contains it: " + display_path(f.data_folder);
    }
    std::string operator()(const store::fault::RootInRestoreWork& f) const {
        return "Backups cannot be kept in a folder that a restore of " + folder() +
               " works in, and removes: " + display_path(f.work_folder);
    }
    std::string operator()(const store::fault::BackupOverlapsData& f) const {
        return "This folder is, holds or lies inside " + folder() + ": " + display_path(f.backup);
    }
    std::string operator()(const store::fault::CopyOntoItself& f) const {
        return "Cannot copy " + copy_names(f.source, f.destination) + ": they are the same folder.";
    }
    std::string operator()(const store::fault::CopyIntoSource& f) const {
        return "Cannot copy " + copy_names(f.source, f.destination) +
               ": the destination lies inside the source folder.";
    }
    std::string operator()(const store::fault::CopyClearsSource& f) const {
        return "Cannot copy " + copy_names(f.source, f.destination) +
               ": the source lies inside the destination folder, which the copy would clear "
               "first.";
    }
    std::string operator()(const store::fault::NotEnoughSpace& f) const {
        return "Not enough free space: the copy needs " + store::format_size(f.needed) +
               ", but the disk of " + display_path(f.place) + " has only " +
               store::format_size(f.available) + " free." +
               (f.keep_free == 0
                    ? std::string()
                    : " The rule to keep " + store::format_size(f.keep_free) +
                          " free takes old backups away only after a backup is made: make "
                          "room first, such as by deleting old backups.");
    }
    std::string operator()(const store::fault::RestoreRunning& f) const {
        return "Another program is restoring this folder right now: " + utf8(f.data_folder);
    }
    std::string operator()(const store::fault::DataFolderInUse& f) const {
        return "Another program is backing up or restoring this folder right now: " +
               utf8(f.data_folder);
    }
    std::string operator()(const store::fault::DataFolderNotPutBack& f) const {
        return "The data folder was set aside and could not be put back (" + f.code.message() +
               "). Nothing was removed: the data folder from before the restore is at " +
               display_path(f.set_aside) + ", the restored copy at " + display_path(f.copy) + ".";
    }
    std::string operator()(const store::fault::EarlierNotRemoved& f) const {
        return "An earlier data folder could not be removed: " + utf8(f.folder);
    }
    std::string operator()(const store::fault::FilesNotCopied& f) const {
        return files(f.files.size()) +
               " of the backup could not be copied, so the data folder was not changed:\n" +
               skipped_lines(f.files, false);
    }
    std::string operator()(const store::fault::FilesDamaged& f) const {
        return files(f.problems.size()) + " of the backup " +
               (f.problems.size() == 1 ? "is" : "are") +
               " damaged, so the data folder was not changed:\n" + problem_lines(f.problems, false);
    }
    std::string operator()(const store::fault::ManifestDamaged& f) const {
        return "The manifest of the backup " + display_path(f.backup) +
               " cannot be trusted: " + manifest_problem(f.problem, f.code) +
               ". Its files cannot be checked, so nothing was changed.";
    }
    std::string operator()(const store::fault::CutOffRestore& f) const {
        return cut_off_detail(f.situation, f.path, f.other);
    }
    std::string operator()(const store::fault::NoSuchProfile& f) const {
        return "There is no profile folder \"" + utf8(f.profile) + "\" in " +
               display_path(f.folder) + ".";
    }
    std::string operator()(const store::fault::ProfileIsLink& f) const {
        return "The backup holds the profile folder \"" + utf8(f.profile) +
               "\" only as a link to a folder elsewhere, whose files it does not hold: " +
               display_path(f.backup) + ". Restore the whole backup to put the link back.";
    }
    std::string operator()(const store::fault::ProfileNotListed& f) const {
        return "The browser would not show the profile \"" + utf8(f.profile) +
               "\": the Local State of the backup does not list it, so nothing was changed: " +
               display_path(f.local_state);
    }
    std::string operator()(const store::fault::RootNotWritable& f) const {
        return "The backup folder cannot be written to (" + f.code.message() +
               "): " + display_path(f.root) + "\n\nChoose a folder you can write to.";
    }
    std::string operator()(const store::fault::BackupPartlyRemoved& f) const {
        return "The backup " + utf8(f.backup.filename()) +
               " was taken out of the list, but not all of it could be removed: " +
               refusal(f.code, f.kept) + "\n\nWhat is left is removed with the next backup.";
    }
    std::string operator()(const store::fault::BackupNotConfirmed& f) const {
        return "The backup " + utf8(f.backup.filename()) +
               " was written whole, but the system could not confirm its name on the disk (" +
               f.code.message() +
               "), so it may not survive a loss of power. It is kept, but no later backup "
               "links to it and no backup was pruned: " +
               display_path(f.backup) + "\n\nCheck the disk, then back up again.";
    }
    std::string operator()(const store::fault::SwapNotConfirmed& f) const {
        return "The backup was put in place of " + folder() +
               ", but the system could not confirm the change on the disk (" + f.code.message() +
               ")." +
               (f.kept.empty() ? std::string()
                               : " The data folder from before the restore is kept, and will not "
                                 "be removed, at " +
                                     display_path(f.kept) +
                                     "\n\nCheck the disk and the restored data folder; remove "
                                     "the one from before yourself once you no longer need it.");
    }
    std::string operator()(const store::fault::BackupBeingRead& f) const {
        return "The backup " + utf8(f.backup.filename()) + " is not removed while " +
               (f.reader == store::BackupReader::restore ? "a restore copies it"
                                                         : "a verify checks it") +
               " (in this program or another). Try again once that is done.";
    }
    std::string operator()(const store::fault::NotAFile& f) const {
        switch (f.stands) {
            case store::StandsInstead::folder:
                return display_path(f.path) +
                       " is a folder, not a file, so it was left as it is: move it away.";
            case store::StandsInstead::link:
                return display_path(f.path) +
                       " is a symbolic link, not a file of Larkspan's own, so it was left as it "
                       "is: move it away.";
            case store::StandsInstead::other:
                break;
        }
        return display_path(f.path) +
               " is not a regular file (a named pipe, a device or a socket, or a link to one), so "
               "it was left as it is: move it away.";
    }

    static std::string copy_names(const fs::path& source, const fs::path& destination) {
        return "\"" + utf8(source) + "\" to \"" + utf8(destination) + "\"";
    }
};

std::string describe_error(const store::Error& error, const BrowserKind* browser) {
    return std::visit(FaultWords{browser}, error.fault());
}

// "VERB 1,250 of 2,000 files...".
std::string files_so_far(const char* verb, std::uintmax_t files_done, std::uintmax_t files_total) {
    return verb + (" " + store::group_thousands(files_done)) + " of " +
           store::group_thousands(files_total) + " files...";
}

}  // namespace

std::string data_folder_words(const BrowserKind* browser) {
    return browser != nullptr ? "the " + std::string(browser->short_name) + " User Data folder"
                              : std::string("the browser's User Data folder");
}

std::string stage(Stage stage, const BrowserKind& browser) {
    switch (stage) {
        case Stage::waiting_for_restore:
            return "Waiting for the restore in another program to finish...";
        case Stage::waiting_for_backup:
            return "Waiting for the backup in another program to finish...";
        case Stage::closing_browser:
            return "Closing " + std::string(browser.short_name) + "...";
        case Stage::checking_newest:
            return "Checking the newest backup before building on it...";
        case Stage::backing_up:
            return "Backing up...";
        case Stage::restoring:
            return "Restoring...";
        case Stage::checking:
            return "Checking...";
        case Stage::waiting_for_answer:
            return "Waiting for your answer...";
    }
    return {};
}

std::string copied(std::uintmax_t files_done, std::uintmax_t files_total) {
    return files_so_far("Copied", files_done, files_total);
}

std::string checked(std::uintmax_t files_done, std::uintmax_t files_total) {
    return files_so_far("Checked", files_done, files_total);
}

bool copied_changes(const store::CopyProgress& progress) {
    return !progress.finished && progress.files_done % files_per_status == 0;
}

int percent(const store::CopyProgress& progress) {
    if (progress.finished) {
        return 100;
    }
    if (progress.files_total == 0) {
        return 0;
    }
    const double fraction =
        static_cast<double>(progress.files_done) / static_cast<double>(progress.files_total);
    return static_cast<int>(fraction * 100.0);
}

std::string backup_complete_status(const std::vector<store::SkippedFile>& skipped,
                                   std::size_t caches_left_out) {
    const std::size_t links = store::kept_links(skipped);
    std::string status = backup_complete;
    if (skipped.size() > links) {
        status += ", " + files(skipped.size() - links) + " skipped";
    }
    if (links > 0) {
        status += ", contents of " + linked_folders(links) + " not included";
    }
    if (caches_left_out > 0) {
        status += ", caches left out";
    }
    return status;
}

std::string restore_complete_status(const std::vector<store::SkippedFile>& links,
                                    std::size_t caches_left_out) {
    std::string status = restore_complete;
    if (!links.empty()) {
        status += ", contents of " + linked_folders(links.size()) + " not restored";
    }
    if (caches_left_out > 0) {
        status += "; the backup holds no caches, the browser makes them anew";
    }
    return status;
}

std::string location_changed(const fs::path& root) {
    return "Backup location changed to: " + utf8(root);
}

std::string files(std::size_t count) {
    return store::group_thousands(count) + (count == 1 ? " file" : " files");
}

std::string linked_folders(std::size_t count) {
    return store::group_thousands(count) + (count == 1 ? " linked folder" : " linked folders");
}

std::string skipped_line(const store::SkippedFile& file) {
    std::string line = display_path(file.path, 120) + ": ";
    if (file.kept_link()) {
        return line + "a link to " + display_path(*file.link_target, 120);
    }
    if (file.case_twin) {
        return line + "its name differs only in letter case from " +
               display_path(*file.case_twin, 120) +
               ", which is backed up: the backup folder's file system takes the two for one name";
    }
    return line + file.reason;
}

std::string skipped_lines(const std::vector<store::SkippedFile>& skipped, bool count_rest) {
    std::string text;
    for (std::size_t i = 0; i < skipped.size() && i < skipped_files_named; ++i) {
        text += "\n" + skipped_line(skipped[i]);
    }
    if (count_rest && skipped.size() > skipped_files_named) {
        text += "\n... and " + files(skipped.size() - skipped_files_named) + " more.";
    }
    return text;
}

std::string skipped_warning(const std::vector<store::SkippedFile>& skipped) {
    std::vector<store::SkippedFile> failed;
    std::vector<store::SkippedFile> links;
    for (const auto& file : skipped) {
        (file.kept_link() ? links : failed).push_back(file);
    }
    std::string text;
    if (!failed.empty()) {
        text = "The backup is complete, but " + files(failed.size()) + " could not be copied:\n" +
               skipped_lines(failed, true);
    }
    if (!links.empty()) {
        text += (text.empty() ? "The backup is complete, but " : "\n\nAnd ") +
                linked_folders(links.size()) + " " + (links.size() == 1 ? "is" : "are") +
                " kept as a link only: what is in the folder it leads to is not in the backup:\n" +
                skipped_lines(links, true);
    }
    return text;
}

std::string links_restored_warning(const std::vector<store::SkippedFile>& links) {
    return "The restore is complete. " + linked_folders(links.size()) + " " +
           (links.size() == 1 ? "was" : "were") +
           " put back as a link only: what is in the folder it leads to was not in the backup, "
           "and is as it is now:\n" +
           skipped_lines(links, true);
}

std::string leftover_warning(const fs::path& leftover) {
    return "The restore is complete, but the previous data folder could not be removed "
           "entirely:\n\n" +
           display_path(leftover) + "\n\nIt is removed at the next start.";
}

std::string problem_lines(const std::vector<store::FileProblem>& problems, bool count_rest) {
    std::string text;
    for (std::size_t i = 0; i < problems.size() && i < skipped_files_named; ++i) {
        const store::FileProblem& problem = problems[i];
        text += "\n" + display_path(problem.path, 120) + ": ";
        switch (problem.kind) {
            case store::FileProblem::Kind::damaged:
                text += "its content is not what was backed up";
                break;
            case store::FileProblem::Kind::missing:
                text += "missing";
                break;
            case store::FileProblem::Kind::unexpected:
                text += "not in the manifest";
                break;
            case store::FileProblem::Kind::unreadable:
                text += "cannot be read: " + problem.reason;
                break;
        }
    }
    if (count_rest && problems.size() > skipped_files_named) {
        text += "\n... and " + files(problems.size() - skipped_files_named) + " more.";
    }
    return text;
}

std::string manifest_problem(store::ManifestProblem problem, const std::error_code& error) {
    switch (problem) {
        case store::ManifestProblem::unreadable:
            return "it cannot be read (" + error.message() + ")";
        case store::ManifestProblem::not_manifest:
            return "it is not a manifest";
        case store::ManifestProblem::newer_version:
            return "it was written by a newer version of Larkspan";
        case store::ManifestProblem::truncated:
            return "it is cut short";
        case store::ManifestProblem::missing:
            return "it is missing, though the backup was made by Larkspan (its files are "
                   "read-only)";
        case store::ManifestProblem::damaged:
            break;
    }
    return "it is damaged";
}

std::string untrusted_manifest_note(const fs::path& backup, const store::ManifestState& manifest) {
    return "The manifest of " + utf8(backup) +
           " cannot be trusted: " + manifest_problem(manifest.problem, manifest.error) +
           ". Its size was counted from its files, and it cannot be checked.";
}

std::string list_row(const fs::path& name, const store::BackupTotals& totals) {
    std::string row = list_entry(name, totals.bytes);
    if (totals.manifest.kind == store::ManifestState::Kind::damaged) {
        row += " (manifest damaged)";
    }
    if (totals.left_out > 0) {
        row += caches_left_out_note;
    }
    return row;
}

std::string not_linked_warning(const NotLinked& not_linked) {
    const std::string name = utf8(not_linked.name);
    std::string why;
    switch (not_linked.why) {
        case NotLinked::Why::damaged:
            why = "is damaged: " + files(not_linked.problems) +
                  (not_linked.problems == 1 ? " does" : " do") +
                  " not match its manifest (verify it to see which). " + damaged_backup_advice;
            break;
        case NotLinked::Why::unconfirmed:
            why = "was never confirmed on the disk.";
            break;
        case NotLinked::Why::unreadable:
            why = "could not be read to check it.";
            break;
    }
    return "The backup before this one, " + name + ", " + why +
           " So this backup shares no file with it: every file was copied from the data "
           "folder.";
}

std::string checking(const fs::path& backup) {
    return "Checking " + utf8(backup) + "...";
}

std::string restore_unchecked_question(const fs::path& backup, store::ManifestProblem problem,
                                       const std::error_code& error, const BrowserKind& browser) {
    return "The manifest of the backup " + display_path(backup) +
           " cannot be trusted: " + manifest_problem(problem, error) +
           ".\n\nIts files cannot be checked for damage. Restore it anyway, unchecked, in "
           "place of " +
           data_folder_words(&browser) + "?";
}

std::string not_found_title(const BrowserKind& browser) {
    return std::string(browser.short_name) + " Not Found";
}

std::string not_found(const fs::path& data_folder, const BrowserKind& browser) {
    return folder_not_found(&browser) + ":\n\n" + display_path(data_folder);
}

std::string quit_during_restore(const BrowserKind& browser) {
    return "A restore is still running.\n\nStop it and quit? " +
           capital(data_folder_words(&browser)) + " will be left as it was.";
}

std::string window_title(const BrowserKind& browser) {
    return std::string(program_name) + " - " + std::string(browser.name);
}

std::string saved_location_unusable(const fs::path& file, store::LocationProblem problem,
                                    const fs::path& default_root, const char* choose) {
    std::string why;
    switch (problem) {
        case store::LocationProblem::unreadable:
            why = "It cannot be read.";
            break;
        case store::LocationProblem::not_text:
            why = "It holds no folder's name: it is not text.";
            break;
        case store::LocationProblem::too_large:
            why = "It holds no folder's name: it is far larger than any name.";
            break;
        case store::LocationProblem::not_a_file:
            why = "It is no file: a folder, a named pipe or a device stands there.";
            break;
        case store::LocationProblem::relative:
            why =
                "It holds no full path of a folder, only one that would be taken from the "
                "folder the program runs in.";
            break;
    }
    return "Could not use the saved backup location:\n\n" + display_path(file) + "\n\n" + why +
           " The default place is used instead:\n\n" + display_path(default_root) + "\n\n" + choose;
}

std::string cannot_use_root(const fs::path& root, const std::string& description) {
    return "Could not use the backup folder:\n\n" + display_path(root) + "\n\n" + description +
           "\n\n" + choose_with_set_location;
}

std::string backup_and_time(const store::Backup& backup) {
    if (!backup.made_at) {
        return utf8(backup.name) + " (put there by hand)";
    }
    // The moment it was made, which its name's stamp gives only in the time zone and on the
    // clock of that moment.
    const std::tm at =
        platform::local_time_at(std::chrono::system_clock::to_time_t(*backup.made_at));
    std::array<char, 32> made{};
    const std::size_t length = std::strftime(made.data(), made.size(), "%Y-%m-%d %H:%M:%S", &at);
    return utf8(backup.name) + " (made " + std::string(made.data(), length) + ")";
}

std::string restore_question(const store::Backup& backup, const fs::path& data_folder,
                             const BrowserKind& browser) {
    return "Restore " + backup_and_time(backup) + " in place of " + data_folder_words(&browser) +
           " " + display_path(data_folder) + "?";
}

std::string delete_question(const store::Backup& backup) {
    return "Delete " + backup_and_time(backup) + "?";
}

std::string describe(const std::exception& failure, const BrowserKind* browser) {
    if (const auto* error = dynamic_cast<const store::Error*>(&failure)) {
        return describe_error(*error, browser);
    }
    if (const auto* broken = dynamic_cast<const BrowserFileError*>(&failure)) {
        return browser_file_fault(*broken);
    }
    if (const auto* fs_error = dynamic_cast<const fs::filesystem_error*>(&failure)) {
        if (store::was_held_too_long(fs_error->code())) {
            // The one that was held; where it was to be renamed to tells nothing more.
            return refusal(fs_error->code(), fs_error->path1()) + " Try again in a moment.";
        }
        std::string text = fs_error->code().message();
        if (!fs_error->path1().empty()) {
            text += ": " + display_path(fs_error->path1());
        }
        if (!fs_error->path2().empty()) {
            text += ", " + display_path(fs_error->path2());
        }
        return text;
    }
    return failure.what();
}

std::string describe_current_failure(const BrowserKind* browser) {
    try {
        throw;
    } catch (const std::exception& failure) {
        return describe(failure, browser);
    } catch (...) {
        return "Unknown error.";
    }
}

std::string cut_off_restore(const store::Recovery& recovery) {
    return "A restore was cut off and could not be brought to an end.\n\n" +
           store::shortened(cut_off_detail(recovery.situation, recovery.path, recovery.other),
                            1000);
}

std::string not_in_journal_left(const std::vector<fs::path>& folders, const BrowserKind& browser) {
    std::string text =
        "Beside " + data_folder_words(&browser) +
        ", the names a restore works under are taken, but no restore of this program left "
        "these there. They were left as they are; look at them and move them elsewhere:\n";
    for (const auto& path : folders) {
        text += "\n" + display_path(path);
    }
    return text;
}

std::vector<Notice> recovery_notices(const store::Recovery& recovery, const BrowserKind& browser) {
    std::vector<Notice> notices;
    switch (recovery.kind) {
        case store::Recovery::Kind::finished:
            notices.push_back({Notice::Kind::status, {}, finished_cut_off_restore});
            break;
        case store::Recovery::Kind::tidied:
            notices.push_back({Notice::Kind::status, {}, tidied_cut_off_restore});
            break;
        case store::Recovery::Kind::unclear:
            notices.push_back({Notice::Kind::error, error_title, cut_off_restore(recovery)});
            break;
        case store::Recovery::Kind::none:
        case store::Recovery::Kind::undone:
            break;
    }
    if (!recovery.not_in_journal.empty()) {
        notices.push_back({Notice::Kind::warning, not_in_journal_title,
                           not_in_journal_left(recovery.not_in_journal, browser)});
    }
    return notices;
}

Notice recovery_failed_notice(const std::string& description, bool cut_off,
                              const BrowserKind& browser) {
    return {Notice::Kind::error, error_title,
            cut_off_restore_failed(description, cut_off, browser)};
}

std::string cut_off_restore_failed(const std::string& description, bool cut_off,
                                   const BrowserKind& browser) {
    if (cut_off) {
        return "A restore was cut off and could not be brought to an end.\n\n" + description;
    }
    // Only the files that claim a restore stand there: whether one was cut off is unknown.
    return "Larkspan could not check whether a restore was cut off (the program or the "
           "machine stopping during one), so nothing beside " +
           data_folder_words(&browser) + " was changed.\n\n" + description;
}

std::string system_failure(const std::string& message, std::uint32_t code) {
    std::string hex = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) {
        hex += "0123456789ABCDEF"[(code >> shift) & 0xf];
    }
    return message.empty() ? "Error " + hex : message + " (" + hex + ")";
}

std::string list_entry(const fs::path& name, std::uintmax_t size_bytes) {
    return utf8(name) + " [" + format_size(size_bytes) + "]";
}

std::string run_text(const store::RunRecord& record) {
    const std::tm local =
        platform::local_time_at(std::chrono::system_clock::to_time_t(record.time));
    std::array<char, 32> time{};
    const std::size_t length = std::strftime(time.data(), time.size(), "%Y-%m-%d %H:%M:%S", &local);
    std::string text = std::string(time.data(), length) + "  ";
    switch (record.outcome) {
        case store::RunOutcome::backed_up:
        case store::RunOutcome::backed_up_skips:
            text += "backed up " + record.backup;
            break;
        case store::RunOutcome::not_due:
            text += "no backup needed";
            break;
        case store::RunOutcome::browser_open:
            text += "no backup: the browser was open";
            break;
        case store::RunOutcome::failed:
            text += "failed";
            break;
        case store::RunOutcome::stopped:
            text += "stopped before the end";
            break;
    }
    if (record.files_skipped > 0) {
        text += ", " + store::group_thousands(record.files_skipped) +
                (record.files_skipped == 1 ? " file skipped" : " files skipped");
    }
    if (!record.pruned.empty()) {
        text += ", removed " + store::group_thousands(record.pruned.size()) +
                (record.pruned.size() == 1 ? " old backup" : " old backups");
    }
    if (!record.message.empty()) {
        text += ": " + record.message;
    }
    return text;
}

}  // namespace larkspan::text
