#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core/backup_service.h"
#include "core/job.h"
#include "core/places.h"
#include "store/backup/manifest.h"
#include "store/backup/manifest_file.h"
#include "store/fs/file_system.h"
#include "store/restore/data_folder_use.h"
#include "store/tree/tree_copy.h"

// The steps the backup service's operations share. Internal to the service.
namespace larkspan::service_steps {

// Throws store::Stopped once a stop was asked for.
void throw_if_stopped(const Job& job);

// Where the job stops being stoppable; while the user is asked whether to stop it, it says
// so and waits for the answer.
void pass_point_of_no_return(const Job& job);

bool is_folder(store::FileSystem& fs, const std::filesystem::path& path);
// Whether a folder itself stands at `path`, not a link to one: a backup, where a backup was
// listed (a link put in its place since is none).
bool is_real_folder(store::FileSystem& fs, const std::filesystem::path& path);

// Whether a restore of `chosen`, whose manifest read as `manifest`, may go on: one whose
// manifest cannot be trusted only when `ask` says so, before anything is done; without
// one to ask, it is refused (store::Error). False: the user said no.
bool may_restore(const store::Backup& chosen, const store::ManifestRead& manifest,
                 const AskUnchecked& ask);

// Whether nobody may write to the folder at `path`, as to a backup once made.
bool is_read_only(store::FileSystem& fs, const std::filesystem::path& path);

// The options of a job's copy: stoppable, on the disk when it returns, into the empty
// folder made for it, never with the backup's own files at the source's top.
store::CopyOptions job_copy(const Job& job);

// Tells the job's sink of a copy's progress.
store::ProgressCallback job_progress(const Job& job);

// The earlier backup a backup links to, and its manifest where it has one to be trusted.
struct Earlier {
    std::filesystem::path path;
    std::optional<store::Manifest> manifest;
};

// Throws unless copying `source` (the data its files hold, holes not counted; less what
// will be linked to `link_from`, and less the folders `leave_out` leaves out) fits into the
// free space of the disk that holds `destination` (or the nearest folder above it that
// exists); throws store::Stopped once a stop is asked for.
void require_room(store::FileSystem& fs, const std::filesystem::path& source,
                  const std::filesystem::path& destination, const Job& job,
                  const std::optional<Earlier>& link_from = std::nullopt,
                  const store::FolderFilter& leave_out = {});

// Records a check of the backup at `backup` against its manifest, made at `at` and found
// `sound` or not (store/backup/check_record.h). Best effort: unrecorded, the next backup
// checks again.
void record_check(store::FileSystem& fs, const std::filesystem::path& backup, bool sound,
                  std::chrono::sys_seconds at) noexcept;

// Ends the job's browser; once dropped, starts what it ended again where the job asks for
// that.
class EndedBrowser {
  public:
    explicit EndedBrowser(const Job& job);
    ~EndedBrowser();
    EndedBrowser(const EndedBrowser&) = delete;
    EndedBrowser& operator=(const EndedBrowser&) = delete;

  private:
    const Job& job_;
};

// Between tries while another program holds the data folder the other way: says so once,
// then waits a moment; throws store::Stopped once a stop is asked for.
store::DataFolderUse::Wait waiting(const Job& job, Stage stage);

// A data folder whose place the environment did not give (LOCALAPPDATA or HOME not set) is
// a path below the working folder: a backup would copy, and a restore fill, some other
// folder. Refused before anything is made beside it.
void require_placed(const Places& places);

// Throws store::Error (Fault::no_such_profile) unless the folder `profile`, a plain name,
// stands in `folder` (a link to a folder followed, unless `in_backup`);
// (Fault::profile_is_link) for a link to a folder in a backup, which holds the link alone.
void require_profile(store::FileSystem& fs, const std::filesystem::path& folder,
                     const std::string& profile, bool in_backup);

}  // namespace larkspan::service_steps
