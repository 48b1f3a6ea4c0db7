#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/file_identity.h"
#include "store/fs/file_system.h"

// The evidence a restore of the data folder `D` leaves beside it, in `D.larkspan-journal`:
// the identities of the folders it made and set aside, each on the disk before the step it
// allows is taken. A restore of one folder of D (a profile) names that folder first, and
// the file of D it puts in place with its swap. Only a restore writes it, and the start-up recovery
// acts on it alone: a folder under a restore's name that it does not name is none of the program's.
namespace larkspan::store {

// What a journal says, as far as it was written.
struct JournalFacts {
    // Whether the file is a journal of this program's: it begins as one, or is empty (cut
    // off before its first line reached the disk).
    bool ours = false;
    // The folder of the data folder the restore replaces (one name), or nothing for the
    // whole data folder.
    std::optional<std::filesystem::path> part;
    // The folder the restore made to copy the backup into (it keeps its identity through
    // its renames: the complete copy, then the data folder).
    std::optional<platform::FileIdentity> copy;
    // The file of the data folder (`file_name`) a restore of a part replaces with its swap,
    // named before the new one is made beside it; and the identity of the new one, once it
    // is written whole, before the swap begins.
    std::filesystem::path file_name;
    std::optional<platform::FileIdentity> file;
    // Whether the swap was about to begin: then `previous` is the data folder it sets
    // aside, or nothing when there was none.
    bool swap_begun = false;
    std::optional<platform::FileIdentity> previous;
    // Whether the swap was done: the copy was in place, and the data folder set aside was
    // only to be removed, never put back (its removal may have begun).
    bool swap_done = false;
    // Whether the swap could not be confirmed on the disk: the data folder set aside is never
    // removed, and is named to the user instead.
    bool kept = false;
};

// The journal of the restore of `data_folder` under way, written by this program.
class RestoreJournal {
  public:
    // Starts the journal (an earlier one of that name is replaced), on the disk before it
    // returns, of a restore of the folder `part` of the data folder (one name; empty for
    // the whole data folder). Throws std::filesystem::filesystem_error, also for a name the
    // journal cannot hold.
    RestoreJournal(FileSystem& fs, const std::filesystem::path& data_folder,
                   const std::filesystem::path& part = {});
    // Closes it; the file stays until remove_restore_journal.
    ~RestoreJournal();
    RestoreJournal(const RestoreJournal&) = delete;
    RestoreJournal& operator=(const RestoreJournal&) = delete;

    // Each adds its fact, on the disk when it returns. Throw std::filesystem::filesystem_error.
    void record_copy(const platform::FileIdentity& copy);
    void record_file_name(const std::filesystem::path& name);
    void record_file(const platform::FileIdentity& file);
    void record_swap(const std::optional<platform::FileIdentity>& previous);
    void record_swap_done();
    void record_kept();

  private:
    void append(const std::string& line);

    FileSystem& fs_;
    std::filesystem::path path_;
    std::unique_ptr<File> file_;
};

// The journal beside `data_folder`: nothing when there is none; facts not `ours` when the
// file there is none the program wrote. Throws std::filesystem::filesystem_error when it is
// there but cannot be read.
std::optional<JournalFacts> read_restore_journal(FileSystem& fs,
                                                 const std::filesystem::path& data_folder);

// Removes the journal beside `data_folder`, once what it speaks of is settled. Best effort:
// one left behind speaks of folders that are gone, and the next start removes it.
void remove_restore_journal(FileSystem& fs, const std::filesystem::path& data_folder) noexcept;

// Where the journal of `data_folder` is.
std::filesystem::path restore_journal_path(const std::filesystem::path& data_folder);

}  // namespace larkspan::store
