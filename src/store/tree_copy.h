#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

namespace larkspan::store {

using ProgressCallback = std::function<void(int percent)>;
using StatusCallback = std::function<void(const std::string& text)>;

// The number of entries that are not folders in the tree below `folder`, by the same walk
// as the copy: links to folders are not entered, unreadable folders are skipped, a missing
// folder counts 0.
std::uintmax_t count_files(const std::filesystem::path& folder);

// Replaces `dst` with a copy of the tree at `src`:
//  - refuses (std::runtime_error) before touching anything when the two overlap;
//  - removes whatever is at `dst`, ignoring what cannot be removed;
//  - counts the source, creates `dst`, then walks `src` top-down making its folders while
//    a few worker threads copy the files, each with its times and permission bits
//    (falling back to content and permission bits, then to skipping the file); a link to
//    a file is followed, a link to a folder arrives as an empty folder;
//  - after every finished file calls progress(copied * 100 / total, truncated) and after
//    every 50th status("Copied N of M files..."), always on the calling thread, in count
//    order; ends with progress(100).
// Throws std::filesystem::filesystem_error when a folder cannot be created, Stopped
// (store/stopped.h) at the next file once `stop` is requested, and lets through whatever
// a callback throws. In every case the workers are stopped and joined first, and the
// destination keeps exactly the files reported so far.
void copy_with_progress(const std::filesystem::path& src, const std::filesystem::path& dst,
                        const ProgressCallback& progress_callback,
                        const StatusCallback& status_callback, std::stop_token stop = {});
// The same with a chosen number of worker threads (0: all on the calling thread).
void copy_with_progress(const std::filesystem::path& src, const std::filesystem::path& dst,
                        const ProgressCallback& progress_callback,
                        const StatusCallback& status_callback, std::stop_token stop,
                        std::size_t workers);

// Removes the tree at `path` as far as it can, ignoring every failure. A link (also at
// `path` itself) is removed as a link: what it points to is never touched.
void remove_tree(const std::filesystem::path& path) noexcept;

}  // namespace larkspan::store
