#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "store/fault/backup_reader.h"
#include "store/fault/file_problem.h"
#include "store/fault/manifest_problem.h"
#include "store/fault/skipped_file.h"

// What the program refuses or cannot do, as a value: one type per fault, each carrying what
// it concerns. The front ends put it into words (a visit over every fault, so a fault
// without words does not build) and the command line turns it into its exit code. The
// store and the operations never word a failure themselves. What the system refuses comes
// as std::filesystem::filesystem_error.
namespace larkspan::store {

// What stands where a file of the program's own belongs, when it is no regular file.
enum class StandsInstead {
    folder,  // a folder, or a link to one
    link,    // a symbolic link, where links are not followed
    other,   // a named pipe, a device or a socket, or a link to one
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
    swap_not_confirmed,        // a restore's swap was not confirmed on the disk; the data
                               // folder it set aside (`path`) is kept
};

namespace fault {

// Nothing stands at the data folder.
struct DataFolderMissing {
    std::filesystem::path data_folder;
    bool operator==(const DataFolderMissing&) const = default;
};
// The data folder holds no files.
struct DataFolderEmpty {
    std::filesystem::path data_folder;
    bool operator==(const DataFolderEmpty&) const = default;
};
// The data folder's path is not a full one: the environment did not say where it is. The
// environment variable that gives its place, where known, is set to `value`, or not set
// (`value` empty).
struct DataFolderNotPlaced {
    std::filesystem::path data_folder;
    std::string variable;
    std::filesystem::path value;
    bool operator==(const DataFolderNotPlaced&) const = default;
};
// The backup folder is not there, or not a folder.
struct BackupMissing {
    std::filesystem::path backup;
    bool operator==(const BackupMissing&) const = default;
};
// The backup folder holds no files.
struct BackupEmpty {
    std::filesystem::path backup;
    bool operator==(const BackupEmpty&) const = default;
};
// The backup root holds no backup.
struct NoBackups {
    std::filesystem::path root;
    bool operator==(const NoBackups&) const = default;
};
// No backup under `root` has the name the user gave.
struct NoSuchBackup {
    std::filesystem::path name;
    std::filesystem::path root;
    bool operator==(const NoSuchBackup&) const = default;
};
// Backups cannot be kept in or around the data folder.
struct RootOverlapsData {
    std::filesystem::path data_folder;
    bool operator==(const RootOverlapsData&) const = default;
};
// ... nor in a folder a restore works in.
struct RootInRestoreWork {
    std::filesystem::path work_folder;
    bool operator==(const RootInRestoreWork&) const = default;
};
// The backup is, holds or lies in the data folder.
struct BackupOverlapsData {
    std::filesystem::path backup;
    bool operator==(const BackupOverlapsData&) const = default;
};
// Copying `source` to `destination`: the same folder, the destination inside the source,
// the source inside the destination.
struct CopyOntoItself {
    std::filesystem::path source;
    std::filesystem::path destination;
    bool operator==(const CopyOntoItself&) const = default;
};
struct CopyIntoSource {
    std::filesystem::path source;
    std::filesystem::path destination;
    bool operator==(const CopyIntoSource&) const = default;
};
struct CopyClearsSource {
    std::filesystem::path source;
    std::filesystem::path destination;
    bool operator==(const CopyClearsSource&) const = default;
};
// `needed` bytes do not fit in the `available` ones of the disk of `place`.
struct NotEnoughSpace {
    std::filesystem::path place;
    std::uintmax_t needed = 0;
    std::uintmax_t available = 0;
    // The space a rule keeps free there, where one was given: it takes old backups away
    // only after a backup, so it could not make the room.
    std::uintmax_t keep_free = 0;
    bool operator==(const NotEnoughSpace&) const = default;
};
// Another program restores the data folder now.
struct RestoreRunning {
    std::filesystem::path data_folder;
    bool operator==(const RestoreRunning&) const = default;
};
// Another program backs up or restores the data folder now.
struct DataFolderInUse {
    std::filesystem::path data_folder;
    bool operator==(const DataFolderInUse&) const = default;
};
// The data folder, set aside, could not be put back for `code`; the copy stays too.
struct DataFolderNotPutBack {
    std::filesystem::path set_aside;
    std::filesystem::path copy;
    std::error_code code;
    bool operator==(const DataFolderNotPutBack&) const = default;
};
// The data folder from an earlier restore stays.
struct EarlierNotRemoved {
    std::filesystem::path folder;
    bool operator==(const EarlierNotRemoved&) const = default;
};
// A restore could not copy `files`; nothing was changed.
struct FilesNotCopied {
    std::filesystem::path backup;
    std::vector<SkippedFile> files;
    bool operator==(const FilesNotCopied&) const = default;
};
// The backup root refuses to be written to.
struct RootNotWritable {
    std::filesystem::path root;
    std::error_code code;
    bool operator==(const RootNotWritable&) const = default;
};
// The backup was written whole and named, but the system could not confirm the name on the
// disk (`code`): it stays, and no later backup links to it.
struct BackupNotConfirmed {
    std::filesystem::path backup;
    std::error_code code;
    bool operator==(const BackupNotConfirmed&) const = default;
};
// A restore put the backup in place of the data folder, but the system could not confirm
// the swap on the disk (`code`): the data folder from before stays, set aside at `kept`.
struct SwapNotConfirmed {
    std::filesystem::path data_folder;
    std::filesystem::path kept;
    std::error_code code;
    bool operator==(const SwapNotConfirmed&) const = default;
};
// The backup, out of every list, kept `kept` for `code`.
struct BackupPartlyRemoved {
    std::filesystem::path kept;
    std::filesystem::path backup;
    std::error_code code;
    bool operator==(const BackupPartlyRemoved&) const = default;
};
// A restore found `problems` against the manifest; nothing was changed.
struct FilesDamaged {
    std::filesystem::path backup;
    std::vector<FileProblem> problems;
    bool operator==(const FilesDamaged&) const = default;
};
// The manifest of the backup cannot be trusted, so its files cannot be checked.
struct ManifestDamaged {
    std::filesystem::path backup;
    ManifestProblem problem = ManifestProblem::damaged;
    std::error_code code;
    bool operator==(const ManifestDamaged&) const = default;
};
// The backup or data folder `folder` holds no profile folder `profile`.
struct NoSuchProfile {
    std::filesystem::path profile;
    std::filesystem::path folder;
    bool operator==(const NoSuchProfile&) const = default;
};
// The backup holds the profile only as a link to a folder elsewhere, whose files it does not
// hold.
struct ProfileIsLink {
    std::filesystem::path profile;
    std::filesystem::path backup;
    bool operator==(const ProfileIsLink&) const = default;
};
// The profile must be listed in today's Local State, and the backup's does not list it.
struct ProfileNotListed {
    std::filesystem::path profile;
    std::filesystem::path local_state;  // the backup's
    bool operator==(const ProfileNotListed&) const = default;
};
// An earlier restore could not be brought to an end.
struct CutOffRestore {
    CutOffSituation situation = CutOffSituation::none;
    std::filesystem::path path;
    std::filesystem::path other;
    bool operator==(const CutOffRestore&) const = default;
};
// The backup is read now by `reader`, in this program or another: not removed.
struct BackupBeingRead {
    std::filesystem::path backup;
    BackupReader reader = BackupReader::restore;
    bool operator==(const BackupBeingRead&) const = default;
};
// Where a file of the program's own belongs stands what `stands` says: left as it is, and
// not used.
struct NotAFile {
    std::filesystem::path path;
    StandsInstead stands = StandsInstead::other;
    bool operator==(const NotAFile&) const = default;
};

}  // namespace fault

using Fault =
    std::variant<fault::DataFolderMissing, fault::DataFolderEmpty, fault::DataFolderNotPlaced,
                 fault::BackupMissing, fault::BackupEmpty, fault::NoBackups, fault::NoSuchBackup,
                 fault::RootOverlapsData, fault::RootInRestoreWork, fault::BackupOverlapsData,
                 fault::CopyOntoItself, fault::CopyIntoSource, fault::CopyClearsSource,
                 fault::NotEnoughSpace, fault::RestoreRunning, fault::DataFolderInUse,
                 fault::DataFolderNotPutBack, fault::EarlierNotRemoved, fault::FilesNotCopied,
                 fault::RootNotWritable, fault::BackupPartlyRemoved, fault::FilesDamaged,
                 fault::ManifestDamaged, fault::CutOffRestore, fault::BackupBeingRead,
                 fault::NotAFile, fault::NoSuchProfile, fault::ProfileIsLink,
                 fault::ProfileNotListed, fault::BackupNotConfirmed, fault::SwapNotConfirmed>;

class Error final : public std::exception {
  public:
    explicit Error(Fault fault);

    // A plain summary for logs and tests, never shown as the program's own words.
    const char* what() const noexcept override { return summary_.c_str(); }

    const Fault& fault() const { return fault_; }
    // The fault as a `F`, if it is one.
    template <class F>
    const F* as() const {
        return std::get_if<F>(&fault_);
    }
    template <class F>
    bool is() const {
        return std::holds_alternative<F>(fault_);
    }

  private:
    Fault fault_;
    std::string summary_;
};

}  // namespace larkspan::store
