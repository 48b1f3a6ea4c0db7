#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

#include "store/fault/skipped_file.h"
#include "store/fs/file_system.h"
#include "store/text/path_text.h"
#include "store/tree/file_copy.h"
#include "store/tree/file_record.h"
#include "store/tree/tree_walk.h"

namespace larkspan::store {

// How far a copy has got.
struct CopyProgress {
    std::uintmax_t files_done = 0;   // copied, linked or left out
    std::uintmax_t files_total = 0;  // counted before the copy began
    std::uintmax_t bytes_done = 0;   // the sizes of the files copied or linked
    bool finished = false;           // the last report: the whole copy is done
};
using ProgressCallback = std::function<void(const CopyProgress& progress)>;

// The number of entries that are not folders in the tree below `folder`, by the same walk
// as the copy: links to folders are not entered, unreadable folders and those `leave_out`
// leaves out are skipped, a missing folder counts 0. Listed on `threads` threads.
std::uintmax_t count_files(FileSystem& fs, const std::filesystem::path& folder, std::size_t threads,
                           const FolderFilter& leave_out = {});

// The bytes a copy of `src` with link_from `earlier` (whose files' records are
// `earlier_records`, or null), leaving out the folders `leave_out` leaves out, writes: the
// data (sizes less holes) of the files that do not stand unchanged in `earlier`. Throws Stopped
// once `stop` is requested.
std::uintmax_t size_to_copy(FileSystem& fs, const std::filesystem::path& src,
                            const std::filesystem::path& earlier,
                            const RecordedFiles* earlier_records, std::stop_token stop = {},
                            const FolderFilter& leave_out = {});

// Whether the tree below `folder` holds at least one entry that is not a folder, leaving
// out the entries named in `leave_out` at its top (a backup's own files, which are none of
// the data folder's); stops looking at the first.
bool has_any_file(FileSystem& fs, const std::filesystem::path& folder,
                  const std::vector<std::filesystem::path>& leave_out = {});

struct CopyOptions {
    // Checked between files and between the pieces of one: once requested, the copy throws
    // Stopped (store/fault/stopped.h).
    std::stop_token stop{};
    // How many worker threads copy files (0: all on the calling thread, the counting
    // included, so the file system is called in one set order); a few by default.
    std::optional<std::size_t> workers{};
    // Whether everything copied has reached the disk when the copy returns.
    bool flush = false;
    // Whether `dst` is cleared first. Without it, `dst` must be an empty folder the
    // caller made, which is then never removed, not even for a moment.
    bool clear_destination = true;
    // An earlier copy of the same tree: each file that stands unchanged in it (same size,
    // modification time and permission bits, by the rule of unchanged_link.h) becomes a
    // hard link to that file instead of a copy; where a link cannot be made, the file is
    // copied.
    std::optional<std::filesystem::path> link_from{};
    // What was recorded of link_from's files when it was made (a backup's manifest), where
    // that is to be trusted.
    const RecordedFiles* link_records = nullptr;
    // Whether each file's content is hashed as it is copied (FileOutcome::hash); a file
    // linked takes its hash from link_records, or is read once for it.
    bool hash = false;
    // Whether the files are made without write permission (FileRules::read_only), or with
    // write permission for their owner (FileRules::owner_writable).
    bool read_only = false;
    bool owner_writable = false;
    // What was recorded of the source's own files (a backup's manifest): each file copied
    // gets the bits and modification time recorded there.
    const RecordedFiles* source_records = nullptr;
    // Whether a missing `src` (nothing there, a link that leads nowhere, or a file) fails the
    // copy as one that cannot be listed does, rather than copying as an empty folder.
    bool source_required = false;
    // Entries at the top of `src` that are neither copied nor counted.
    std::vector<std::filesystem::path> leave_out{};
    // Whether the destination's file system takes names that differ only in letter case
    // for one (store/fs/case_names.h): then of such names in one folder of `src` (and at its
    // top, those of leave_out among them) only the first by code points is copied; each
    // other one is left out, with everything below it, as skipped (SkippedFile::case_twin).
    bool case_blind = false;
    // Folders of `src` (real folders: a link to a folder is kept as a link whatever its
    // name) neither copied, made nor counted, with everything below them; each is told to
    // folder_left_out, on the calling thread, in walk order.
    FolderFilter leave_out_folder{};
    std::function<void(const PathText& rel_path)> folder_left_out{};
    // Told of every file copied or linked, on the calling thread, in the order reported:
    // its path within the copy (as text in the system's form, as records key it: a
    // path object would be parsed into its names for nothing, on the thread every file
    // passes through) and how it went. What it throws ends the copy.
    std::function<void(const PathText& rel_path, const FileOutcome& outcome)> file_copied{};
    // Told of every folder the copy makes below `dst`, on the calling thread: its path
    // within the copy. What it throws ends the copy.
    std::function<void(const PathText& rel_path)> folder_made{};
    // Told of every link to a folder the copy makes again as a link, on the calling thread:
    // its path within the copy and what it holds. What it throws ends the copy.
    std::function<void(const PathText& rel_path, const FolderLink& link)> link_kept{};
    // Run once every file is in, before the copy is flushed (with flush), so that what it
    // adds to the copy reaches the disk with the rest, under the one flush. What it throws
    // ends the copy.
    std::function<void()> before_flush{};
};

// Replaces `dst` with a copy of the tree at `src`:
//  - refuses (store::Error) before touching anything when the two overlap;
//  - removes whatever is at `dst`, ignoring what cannot be removed (see clear_destination);
//  - counts the source, creates `dst`, then walks `src` top-down making its folders while
//    a few worker threads copy the files, each with its times and permission bits
//    (falling back to content and permission bits); a link to a file is followed, a link
//    to a folder is made again as a link to the same place (as written in it), and
//    returned as left out, with where it leads: the folder it leads to is not copied;
//  - with link_from, makes each file unchanged there a hard link to it instead;
//  - after every finished file calls progress, always on the calling thread, in count
//    order; ends with a report marked finished.
// A file that cannot be copied is left out, never left in part, and returned with its
// reason; a file that is gone from the source, or is no file with content (a link that
// leads nowhere, a pipe, a socket), is left out without a word. A folder below `src` that
// cannot be listed is returned the same way, as one entry (its files are not known); one
// that is gone is left out without a word.
// A missing `src` copies as an empty folder, unless options.source_required. Throws
// std::filesystem::filesystem_error when `src` is there but cannot be listed, when a
// folder cannot be created, or when the destination fails in a way that would repeat for
// every further file (full, over its quota, read-only or gone): then at once, with the
// system's message. Throws Stopped at the next file once `options.stop` is requested, and
// lets through whatever a callback throws. In every case the workers are stopped and
// joined first, and the destination keeps exactly the files reported so far.
std::vector<SkippedFile> copy_with_progress(FileSystem& fs, const std::filesystem::path& src,
                                            const std::filesystem::path& dst,
                                            const ProgressCallback& progress_callback,
                                            const CopyOptions& options = {});

}  // namespace larkspan::store
