#include "cli/help.h"

#include "platform/interrupt.h"

namespace larkspan::cli {

namespace {

std::string exit_codes() {
    return "Exit codes:\n"
           "  0    done\n"
           "  1    failed, with the reason on standard error (verify: a backup does not\n"
           "       match). A backup or restore that fails changes nothing you had; a prune\n"
           "       (also one after a backup, whose new backup stays) or a delete stops at\n"
           "       the backup it could not remove, and what it removed before stays\n"
           "       removed. Also: the results could not be written, and what the command\n"
           "       did stands\n"
           "  2    wrong command line, or a question refused (or not asked: no terminal and\n"
           "       no --yes)\n"
           "  3    backup --if-browser-closed: the browser runs, so no backup was taken\n"
           "  4    backup complete, but some files were skipped (listed on standard error)\n"
           "  " +
           std::to_string(platform::interrupted_exit_code()) +
           (platform::interrupted_exit_code() < 100 ? "    " : "  ") +
           "stopped by Ctrl-C (or a request to end the program) before the job was done\n";
}

constexpr const char* keep_options =
    "  --keep-last N      keep the newest N backups\n"
    "  --keep-daily N     keep the newest backup of each of the N most recent days that\n"
    "                     have one (local time); likewise --keep-weekly (ISO weeks),\n"
    "                     --keep-monthly, --keep-yearly\n"
    "                     A backup is kept if any rule keeps it; the newest is the\n"
    "                     one made last. Only backups with the program's manifest are\n"
    "                     removed, never the newest, a folder put there by hand (even\n"
    "                     one named like a backup), or one a restore or a verify\n"
    "                     reads from. With no rule, nothing is removed.\n"
    "  --keep-free SIZE   then, while the disk of the backup folder has less than SIZE\n"
    "                     free (such as 20GB or 1.5TB), remove the oldest backups the\n"
    "                     program made, even those a rule above keeps; never the newest\n";

constexpr const char* general_options =
    "  -q, --quiet        print only errors and warnings\n"
    "  -y, --yes          do not ask before restoring, deleting or replacing a file\n"
    "  -h, --help         show help\n";

constexpr const char* browser_options =
    "  --browser ID       the browser whose backups to work on (larkspan browsers lists\n"
    "                     those here); without it, the one chosen last in the window,\n"
    "                     else Google Chrome, else the only one found\n";

std::string common_options() {
    return std::string(
               "Options:\n"
               "  --backup-root DIR  use DIR as the backup folder for this run only (the\n"
               "                     saved place is not changed)\n") +
           browser_options +
           "  --data-folder DIR  the browser's data folder is DIR (a portable browser's;\n"
           "                     with --browser for its kind). Its processes are those of\n"
           "                     that browser's program that run from no usual install\n" +
           general_options;
}

}  // namespace

std::string help_text(std::optional<Command> command) {
    if (!command) {
        return "Usage: larkspan [COMMAND] [OPTIONS]\n"
               "\n"
               "Backs up and restores the data folder (\"User Data\") of a Chromium browser:\n"
               "Google Chrome (and its Beta, Dev and Canary), Chromium, Microsoft Edge (and\n"
               "its Beta and Dev), Brave or Vivaldi. With no command it opens the Larkspan\n"
               "window; with one it works without a window:\n"
               "\n"
               "  backup              close the browser and back its data folder up into a new\n"
               "                      backup (its caches left out), then start it again\n"
               "  list [--json]       list the backups, newest first, with their sizes\n"
               "  restore NAME        close the browser and put the backup NAME in place of\n"
               "                      its data folder, then start it again\n"
               "  restore --latest    the same with the newest backup\n"
               "  delete NAME         delete the backup NAME\n"
               "  prune               delete old backups by a keep policy\n"
               "  schedule            turn automatic backups on or off, or say how they stand\n"
               "  verify [NAME|--all] check the newest backup (or NAME, or all) against its\n"
               "                      manifest\n"
               "  show NAME           what the backup NAME holds: its profiles, their bookmarks\n"
               "                      and extensions, and whether its passwords open here\n"
               "  restore NAME --profile FOLDER\n"
               "                      put one profile of the backup back, the others as they are\n"
               "  bookmarks NAME --html FILE\n"
               "                      the bookmarks of a backup, to import into the browser\n"
               "  bookmarks diff OLDER [NEWER]\n"
               "                      the bookmarks added, removed and moved since a backup\n"
               "  browsers [--json]   list the browsers found here, with their places\n"
               "\n" +
               common_options() +
               "      --version      show the version\n"
               "\n"
               "Results go to standard output; progress, warnings and errors to standard\n"
               "error. Restore and delete ask first on a terminal; elsewhere they need --yes.\n"
               "A NAME that begins with '-' goes after '--': larkspan delete -- -old\n"
               "\n" +
               exit_codes() + "\nlarkspan COMMAND --help tells more of each command.\n";
    }
    switch (*command) {
        case Command::backup:
            return "Usage: larkspan backup [OPTIONS]\n"
                   "\n"
                   "Closes the browser, then copies its data folder into a new backup named\n"
                   "after the browser and the moment (Chrome_YYYY-MM-DD_HH-MM-SS for Google\n"
                   "Chrome, Edge_... for Microsoft Edge), exactly as the window's Backup button\n"
                   "does: unchanged files are linked to the newest backup, and the backup gets\n"
                   "its name only once it is complete and on the disk. The browser's caches\n"
                   "(Cache, Code Cache, GPUCache, ... of each profile, ShaderCache, ...) are\n"
                   "left out: it makes them anew. The browser is asked to close as closing its\n"
                   "windows does, and ended by force only when it has not closed within 10\n"
                   "seconds; once the copy is done it is started again as it ran, with its last\n"
                   "session. Prints the new backup's name on standard output.\n"
                   "\n" +
                   common_options() +
                   "  --with-caches      back the caches up too\n"
                   "  --no-reopen        leave the browser closed afterwards\n"
                   "  --if-browser-closed  back up only if the browser is not running: end\n"
                   "                     nothing, take no backup and exit 3 when it is\n"
                   "  --if-older-than DURATION  back up only if the newest backup the program\n"
                   "                     made is at least that old (20h, 1d, 7d, 1d12h)\n"
                   "  --scheduled        a run the system started: background priority, and a\n"
                   "                     line in the log of automatic runs. With the browser\n"
                   "                     open and a backup overdue (by the schedule), asks\n"
                   "                     through a notification whether to back up now; a\n"
                   "                     failure is told the same way, once\n"
                   "  --at-log-out       with --scheduled: the run as the session ends; takes\n"
                   "                     none once automatic backups are off, and asks nothing\n" +
                   keep_options +
                   "                     (after a backup that left no file out)\n\n" + exit_codes();
        case Command::list:
            return "Usage: larkspan list [--json] [OPTIONS]\n"
                   "\n"
                   "Lists the backups, newest first, as the window does: the name and the size\n"
                   "(what a restore brings back), read from each backup's manifest. The order is\n"
                   "that of the moments the backups were made, which their manifests record in\n"
                   "UTC (for a backup without one, the time in its name). With --json:\n"
                   "an array of objects with \"name\", \"path\", \"size_bytes\", \"unique_bytes\"\n"
                   "(what this backup alone holds, shared with no other: what deleting it\n"
                   "frees; counting it reads every file's entry), \"files\", \"made_at\" (the\n"
                   "local time of the moment the backup was made, ISO 8601 with the offset from\n"
                   "UTC of that moment, or null for a folder the program did not make) and\n"
                   "\"verified\" (whether it has a manifest to be checked against) and\n"
                   "\"caches_left_out\" (whether the backup left the browser's caches out).\n"
                   "\n" +
                   common_options() + "  --json             print JSON\n\n" + exit_codes();
        case Command::restore:
            return "Usage: larkspan restore NAME [OPTIONS]\n"
                   "       larkspan restore --latest [OPTIONS]\n"
                   "\n"
                   "Closes the browser and puts the backup NAME (or the newest, with --latest) in\n"
                   "place of its data folder, as the window's Restore buttons do, then starts it\n"
                   "again as it ran. Caches a backup left out stay absent: the browser makes them\n"
                   "anew. The backup is\n"
                   "copied beside the data folder, and the two are swapped only once the copy is\n"
                   "complete and on the disk. Asks first on a terminal; elsewhere it needs --yes.\n"
                   "The newest is the backup the list shows first, as for Restore Latest: a\n"
                   "folder put in the backup folder by hand may sort before the program's own.\n"
                   "Every file is checked against the backup's manifest as it is copied; a\n"
                   "damaged, missing or unreadable file leaves the data folder as it was. A\n"
                   "backup whose manifest is damaged is restored unchecked only when you say so\n"
                   "on a terminal (--yes does not answer that question).\n"
                   "With --profile FOLDER (such as \"Default\" or \"Profile 1\"; larkspan show\n"
                   "lists them) only that profile folder is put back, copied beside the one in\n"
                   "the data folder and swapped in the same way; every other profile stays as it\n"
                   "is. A profile the data folder no longer has is added, and listed in its\n"
                   "Local State from the backup's. When the backup's password key is not the data\n"
                   "folder's (another account or machine), the question says that its saved\n"
                   "passwords and cookies will not open.\n"
                   "\n" +
                   common_options() + "  --latest           restore the newest backup\n" +
                   "  --profile FOLDER   restore that profile folder alone\n"
                   "  --no-reopen        leave the browser closed afterwards\n\n" +
                   exit_codes();
        case Command::remove:
            return "Usage: larkspan delete NAME [OPTIONS]\n"
                   "\n"
                   "Deletes the backup NAME: it leaves the list at once, then is removed. Asks\n"
                   "first on a terminal; elsewhere it needs --yes. Refused while a restore or a\n"
                   "verify, of this program or another, reads the backup.\n"
                   "\n" +
                   common_options() + "\n" + exit_codes();
        case Command::prune:
            return "Usage: larkspan prune [--dry-run] [KEEP OPTIONS] [OPTIONS]\n"
                   "\n"
                   "Deletes the backups no keep rule keeps, each as delete does (out of the list\n"
                   "first), and says how much space that freed: backups share unchanged files,\n"
                   "so that is less than their sizes. With --dry-run, says of every backup\n"
                   "whether it would be kept and by which rule, and removes nothing.\n"
                   "\n" +
                   std::string(keep_options) + "  --dry-run          remove nothing\n" +
                   common_options() + "\n" + exit_codes();
        case Command::schedule:
            return "Usage: larkspan schedule hourly|daily|weekly [KEEP OPTIONS]\n"
                   "       larkspan schedule off\n"
                   "       larkspan schedule\n"
                   "\n"
                   "Turns automatic backups on for this user, or off, or says whether they are\n"
                   "on, with what, and how the last automatic run ended. The system starts\n"
                   "'larkspan backup --if-browser-closed --if-older-than ...' every hour and at\n"
                   "log-in (a crontab line: every hour only): a backup is taken into the saved\n"
                   "backup folder at the first moment the browser is closed once the interval\n"
                   "has passed, and old backups are pruned by the keep options. Linux: systemd\n"
                   "user units (or, without a user service manager, a crontab line to add);\n"
                   "Windows: a task of the user's own Task Scheduler. Whether they are on is\n"
                   "asked of the system each time: the timer enabled with its units in place, a\n"
                   "line in the crontab (crontab -l), the task there and enabled. Each browser\n"
                   "has a schedule of its own (--browser). An automatic run never ends the\n"
                   "browser, nor starts it.\n"
                   "\n" +
                   std::string(keep_options) + "Options:\n" + browser_options + general_options +
                   "\n" + exit_codes();
        case Command::verify:
            return "Usage: larkspan verify [NAME | --all] [OPTIONS]\n"
                   "\n"
                   "Reads every file of the newest backup (or of the backup NAME, or of every\n"
                   "backup with --all) and holds it against the backup's manifest: prints each\n"
                   "file that is damaged (its content changed, even where its size and time did\n"
                   "not), missing, unexpected (not in the manifest) or unreadable. Works at\n"
                   "background priority. Exit 0 when every backup checked matches its manifest;\n"
                   "1 when one does not, or has no manifest to be checked against.\n"
                   "A damaged backup cannot be repaired: delete it; the newest backup that\n"
                   "matches restores your data.\n"
                   "\n" +
                   common_options() + "  --all              check every backup\n\n" + exit_codes();
        case Command::show:
            return "Usage: larkspan show NAME [--json] [OPTIONS]\n"
                   "       larkspan show --latest [--json] [OPTIONS]\n"
                   "\n"
                   "Says what the backup NAME holds, from the summary it recorded when it was\n"
                   "made (a backup made before backups kept one is read now): each profile's\n"
                   "folder, the name and account the browser shows, its bookmarks and\n"
                   "extensions; the browser's version and whether it last closed cleanly; and\n"
                   "whether the backup's password key is the data folder's today, so that its\n"
                   "saved passwords and cookies will open here after a restore. With --json: an\n"
                   "object with \"name\", \"profiles\" (objects with \"folder\", \"name\",\n"
                   "\"account\", \"bookmarks\", \"extensions\"), \"clean_exit\",\n"
                   "\"browser_version\" and \"key_matches\" (true, false, or null where either\n"
                   "side has no key); null for each fact the files could not tell.\n"
                   "\n" +
                   common_options() + "  --latest           the newest backup\n" +
                   "  --json             print JSON\n\n" + exit_codes();
        case Command::bookmarks:
            return "Usage: larkspan bookmarks NAME --html FILE [--profile FOLDER] [OPTIONS]\n"
                   "       larkspan bookmarks diff OLDER [NEWER] [--profile FOLDER] [--json]\n"
                   "\n"
                   "Writes the bookmarks of a profile of the backup NAME into FILE as a bookmarks\n"
                   "HTML file, the form every browser imports: the browser's Import bookmarks\n"
                   "adds them, in a folder of their own, and removes nothing, so a folder deleted\n"
                   "since comes back without touching today's bookmarks. An existing FILE is\n"
                   "replaced only when you say so: asked on a terminal, or with --yes.\n"
                   "\n"
                   "With diff: the bookmarks added, removed and moved from the backup OLDER to\n"
                   "the backup NEWER, or to the data folder today, each with its folder path.\n"
                   "Without --profile: the profile \"Default\", or the first the browser lists.\n"
                   "\n" +
                   common_options() +
                   "  --html FILE        the file to write\n"
                   "  --profile FOLDER   the profile folder, such as \"Profile 1\"\n"
                   "  --json             (diff) print JSON: \"profile\", \"older\", \"newer\"\n"
                   "                     (null for the data folder), and \"added\", \"removed\",\n"
                   "                     \"moved\": objects with \"url\", \"title\", \"folder\"\n"
                   "                     and, for a move, \"from_folder\"\n\n" +
                   exit_codes();
        case Command::browsers:
            return "Usage: larkspan browsers [--json]\n"
                   "\n"
                   "Lists the browsers whose data folders are here, each with its id (what\n"
                   "--browser takes), its name, its data folder, its backup folder and whether\n"
                   "it runs now. With --json: an array of objects with \"id\", \"name\",\n"
                   "\"data_folder\", \"backup_folder\" and \"running\".\n"
                   "\n"
                   "Options:\n"
                   "  --json             print JSON\n" +
                   std::string(general_options) + "\n" + exit_codes();
        case Command::window:
        case Command::help:
        case Command::version:
            break;
    }
    return help_text(std::nullopt);
}

std::string version_text() {
    return "larkspan " LARKSPAN_VERSION "\n";
}

std::string usage_hint(std::optional<Command> command) {
    return command ? std::string("Try 'larkspan ") + command_name(*command) + " --help'.\n"
                   : std::string("Try 'larkspan --help'.\n");
}

}  // namespace larkspan::cli
