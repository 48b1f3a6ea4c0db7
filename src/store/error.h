#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "store/file_problem.h"
#include "store/manifest_problem.h"
#include "store/skipped_file.h"

// What the program refuses or cannot do, as a value: the front ends put it into words and
// the command line turns it into its exit code. The store and the operations never word a
// failure themselves. What the system refuses comes as std::filesystem::filesystem_error.
namespace larkspan::store {

enum class Fault {
    data_folder_missing,       // nothing stands at the data folder (`path`)
    data_folder_empty,         // the data folder (`path`) holds no files
    data_folder_not_placed,    // the data folder's path (`path`) is not a full one: the
                               // environment did not say where it is
    backup_missing,            // the backup folder (`path`) is not there, or not a folder
    backup_empty,              // the backup folder (`path`) holds no files
    no_backups,                // the backup root (`path`) holds no backup
    no_such_backup,            // no backup has the name the user gave (`path`)
    root_overlaps_data,        // backups cannot be kept in or around the data folder (`path`)
    root_in_restore_work,      // ... nor in a folder a restore works in (`path`)
    backup_overlaps_data,      // the backup (`path`) is, holds or lies in the data folder
    copy_onto_itself,          // copying `path` to `other`: the same folder
    copy_into_source,          // ... the destination lies inside the source
    copy_clears_source,        // ... the source lies inside the destination
    not_enough_space,          // `needed` bytes do not fit in `available` on `path`'s disk
    restore_running,           // another program restores the data folder (`path`) now
    data_folder_in_use,        // another program backs up or restores it (`path`) now
    data_folder_not_put_back,  // set aside (`path`) and not put back (`code`); the copy: `other`
    earlier_not_removed,       // the data folder from an earlier restore (`path`) stays
    files_not_copied,          // a restore could not copy `files`; nothing was changed
    root_not_writable,         // the backup root (`path`) refuses to be written to (`code`)
    backup_partly_removed,     // the backup (`other`), out of every list, kept `path` (`code`)
    files_damaged,             // a restore found `problems` against the manifest; nothing changed
    manifest_damaged,          // the manifest of `path` cannot be trusted (`manifest_problem`,
                               // `code`), so its files cannot be checked
    cut_off_restore,           // an earlier restore could not be brought to an end: `situation`
    no_such_profile,           // the backup or data folder (`other`) holds no profile `path`
    profile_is_link,           // the backup (`other`) holds the profile `path` as a link to a
                               // folder elsewhere, whose files it does not hold
    profile_not_listed,        // the profile `path` must be listed in today's Local State, and
                               // the backup's (`other`) does not list it
};

// What a restore that was cut off left, where the recovery could not decide or act.
enum class CutOffSituation {
    none,
    copy_not_put_in_place,     // the complete copy (`path`) could not take the data folder's name
    new_data_folder_since,     // the data folder was set aside (`path`), a new one made since;
                               // the restored copy: `other`
    data_folder_not_put_back,  // the set-aside data folder (`path`) could not be put back
    not_left_by_a_restore,     // a folder under a restore's name (`path`) that no journal of
                               // this program's names: left as it is
    replaced_folder_left,      // a restore was done, but the data folder is not its copy now;
                               // the one it replaced (`path`), maybe partly removed, is left
};

class Error final : public std::exception {
  public:
    explicit Error(Fault fault, std::filesystem::path path = {}, std::filesystem::path other = {},
                   std::error_code code = {});

    // A plain summary for logs and tests, never shown as the program's own words.
    const char* what() const noexcept override { return summary_.c_str(); }

    Fault fault;
    std::filesystem::path path;
    std::filesystem::path other;
    std::error_code code;
    std::uintmax_t needed = 0;
    std::uintmax_t available = 0;
    std::vector<SkippedFile> files;
    std::vector<FileProblem> problems;
    ManifestProblem manifest_problem = ManifestProblem::damaged;
    CutOffSituation situation = CutOffSituation::none;

  private:
    std::string summary_;
};

}  // namespace larkspan::store
