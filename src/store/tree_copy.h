#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>
#include <vector>

namespace larkspan::store {

using ProgressCallback = std::function<void(int percent)>;
using StatusCallback = std::function<void(const std::string& text)>;

// The number of entries that are not folders in the tree below `folder`, by the same walk
// as the copy: links to folders are not entered, unreadable folders are skipped, a missing
// folder counts 0.
std::uintmax_t count_files(const std::filesystem::path& folder);

// Whether the tree below `folder` holds at least one entry that is not a folder; stops
// looking at the first.
bool has_any_file(const std::filesystem::path& folder);

// A file the copy could not make.
struct SkippedFile {
    std::filesystem::path path;  // within the copy, as in the source
    std::string reason;          // the operating system's message (UTF-8)
};

struct CopyOptions {
    // Checked between files: once requested, the copy throws Stopped (store/stopped.h).
    std::stop_token stop{};
    // How many worker threads copy files (0: all on the calling thread); a few by default.
    std::optional<std::size_t> workers{};
    // Whether everything copied has reached the disk when the copy returns.
    bool flush = false;
    // Whether `dst` is cleared first. Without it, `dst` must be an empty folder the
    // caller made, which is then never removed, not even for a moment.
    bool clear_destination = true;
    // A test seam: asked for each file (by its path within the copy) once its data is
    // written; an error returned fails that file's write with it. Empty in the program.
    std::function<std::error_code(const std::filesystem::path& rel_path)> fault{};
};

// Replaces `dst` with a copy of the tree at `src`:
//  - refuses (std::runtime_error) before touching anything when the two overlap;
//  - removes whatever is at `dst`, ignoring what cannot be removed (see clear_destination);
//  - counts the source, creates `dst`, then walks `src` top-down making its folders while
//    a few worker threads copy the files, each with its times and permission bits
//    (falling back to content and permission bits); a link to a file is followed, a link
//    to a folder arrives as an empty folder;
//  - after every finished file calls progress(copied * 100 / total, truncated) and after
//    every 50th status("Copied N of M files..."), always on the calling thread, in count
//    order; ends with progress(100).
// A file that cannot be copied is left out, never left in part, and returned with its
// reason; a file that is gone from the source, or is no file with content (a link that
// leads nowhere, a pipe, a socket), is left out without a word.
// Throws std::filesystem::filesystem_error when a folder cannot be created, or when the
// destination fails in a way that would repeat for every further file (full, over its
// quota, read-only or gone): then at once, with the system's message. Throws Stopped at the
// next file once `options.stop` is requested, and lets through whatever a callback throws.
// In every case the workers are stopped and joined first, and the destination keeps
// exactly the files reported so far.
std::vector<SkippedFile> copy_with_progress(const std::filesystem::path& src,
                                            const std::filesystem::path& dst,
                                            const ProgressCallback& progress_callback,
                                            const StatusCallback& status_callback,
                                            const CopyOptions& options = {});

// Removes the tree at `path` as far as it can, ignoring every failure. A link (also at
// `path` itself) is removed as a link: what it points to is never touched.
void remove_tree(const std::filesystem::path& path) noexcept;

}  // namespace larkspan::store
