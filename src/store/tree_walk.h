#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <system_error>

#include "store/native_fs.h"

namespace larkspan::store {

// Paths are kept as text: however deep the tree, extending one is a copy, never a parse.
using PathText = std::filesystem::path::string_type;

// Joins a name to a path in text.
PathText join_text(const PathText& folder, const std::filesystem::path& name);

struct VisitedFolder {
    const PathText& path;
    const PathText& rel_path;           // empty for the top
    const std::filesystem::path& name;  // its own name; empty for the top
    // Shared, so the caller may keep the folder open past the visit.
    const std::shared_ptr<const native::FolderScan>& scan;
    // Whether this folder lies directly in the folder visited just before it.
    bool inside_previous;
};
using FolderVisitor = std::function<void(const VisitedFolder& folder)>;

struct UnlistedFolder {
    const PathText& rel_path;  // empty for the top
    std::error_code error;     // why it could not be listed
    bool gone;                 // because it is no longer there as a folder
};
using UnlistedVisitor = std::function<void(const UnlistedFolder& folder)>;

// A test seam: asked before each folder is listed, by its path within the walk (empty for
// the top); an error returned makes the listing fail with it.
using ListFault = std::function<std::error_code(const PathText& rel_path)>;

// Walks the tree at `top` top-down: each folder is visited before the folders inside it,
// entries in the order the file system lists them. A link at `top` itself is followed;
// links to folders below it are listed but not entered; a folder that cannot be listed to
// its end is skipped with everything below it, and handed to `unlisted` where given.
// Folders waiting their turn are held as paths, never open, however deep or wide the tree.
void walk_tree(const std::filesystem::path& top, const FolderVisitor& visit,
               const UnlistedVisitor& unlisted = {}, const ListFault& fault = {});

// A count over the entries [first, last) of one listed folder.
using FolderSum = std::function<std::uintmax_t(const native::FolderScan& scan, std::size_t first,
                                               std::size_t last)>;

// Adds up `per_folder` over every folder of the tree at `top`, by the rules of walk_tree
// but in no set order: folders are listed, and the entries of wide folders counted, on
// several threads at once, so `per_folder` must be safe to call concurrently. Nothing when `stop`
// is requested before the end. A failure inside `per_folder` stops the walk and reaches the caller.
std::optional<std::uintmax_t> sum_tree(const std::filesystem::path& top,
                                       const FolderSum& per_folder, std::stop_token stop = {});

// The folder a walking thread listed last, kept open so that the next folder, most often
// one of its subfolders, is opened from it: cheaper than a whole path, and it works
// beyond any path length limit. Folders are numbered in the order they are opened.
class LastFolder {
  public:
    struct Opened {
        std::shared_ptr<const native::FolderScan> scan;
        std::uint64_t serial;  // this folder's number, for the subfolders it lists
        bool inside_previous;  // opened from the folder listed last
    };
    // Opens the folder at `path`, named `name`, listed by folder number `parent`; the top
    // of a walk is the folder with no parent (0), where a link is followed.
    Opened open(const PathText& path, const std::filesystem::path& name, std::uint64_t parent,
                std::uint64_t serial);
    // Keeps `opened` as the folder listed last, once it proved listable.
    void keep(Opened&& opened);

  private:
    std::shared_ptr<const native::FolderScan> scan_;
    std::uint64_t serial_ = 0;
};

// How many threads share a walk or a copy: a few, whatever the machine.
std::size_t worker_count();

}  // namespace larkspan::store
