#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include <vector>

#include "store/fs/file_system.h"
#include "store/text/path_text.h"

// The one walk of a tree, for the copy, the sums and the removal alike.
namespace larkspan::store {

// A folder, open, with its entries as listed.
struct ListedFolder {
    std::unique_ptr<Folder> folder;
    std::vector<Entry> entries;
};

// What a visitor tells the walk to do next.
enum class Next {
    go_on,  // enter this folder's subfolders, and go on
    skip,   // leave this folder's subfolders out, and go on
    stop,   // end the walk now
};

struct VisitedFolder {
    const PathText& path;
    const PathText& rel_path;           // empty for the top
    const std::filesystem::path& name;  // its own name; empty for the top
    // Shared, so the visitor may keep the folder open past the visit.
    const std::shared_ptr<const ListedFolder>& listed;
    // Whether this folder lies directly in the folder visited just before it.
    bool inside_previous;
    // The entries this visit covers: all of them, unless a parallel walk shares the
    // entries of a wide folder out among several visits.
    std::size_t first;
    std::size_t last;
};

struct UnlistedFolder {
    const PathText& path;
    const PathText& rel_path;  // empty for the top
    std::error_code error;     // why it could not be opened or listed to its end
    bool gone;                 // because it is no longer there as a folder
};

// A folder whose subfolders have all been walked (asked for by WalkOptions::leave).
struct LeftFolder {
    const PathText& path;
    const std::filesystem::path& name;  // its own name; for the top, the last part of the path
    // The folder that holds it, open; null when that could not be opened, for `error`.
    const Folder* parent;
    std::error_code error;
};

// What a walk tells its visitor. Errors reach it as unlisted folders; what it throws
// ends the walk and reaches the walk's caller.
class TreeVisitor {
  public:
    virtual ~TreeVisitor() = default;
    virtual Next visit(const VisitedFolder& folder) = 0;
    // A folder that cannot be listed is skipped with everything below it, unless this
    // says stop.
    virtual Next unlisted(const UnlistedFolder& /*folder*/) { return Next::go_on; }
    virtual void left(const LeftFolder& /*folder*/) {}
};

// Whether the folder at `rel_path` (below the top, names joined by the system's separator, as
// VisitedFolder::rel_path gives it) is left out of a walk, with everything below it.
using FolderFilter = std::function<bool(const PathText& rel_path)>;

struct WalkOptions {
    // 1: top-down on the calling thread, each folder visited before the folders inside
    // it, entries in the order the system lists them (with leave: in one set order, a
    // wide folder's entries in several visits). More: folders are listed, and the
    // entries of wide folders visited, on that many threads at once (the calling thread
    // and helpers it starts once the tree proves to have more than one folder), in no
    // set order; the visitor must then be safe to call concurrently.
    std::size_t threads = 1;
    // Whether the visitor is told of each folder once everything below it was walked: on
    // the thread that finished its last part, so with more than one thread concurrently,
    // and never after the walk was told to stop.
    bool leave = false;
    // Folders (never the top, never a link) neither listed nor visited: the walk does not go
    // into them. Asked once per folder, on the thread that listed the folder holding it
    // (in a walk of several threads, concurrently).
    FolderFilter leave_out{};
};

// Walks the tree at `top`. A link at `top` itself is followed; links to folders below it
// are listed but never entered. Folders waiting their turn are held as paths, never open,
// and each is opened from the one listed just before it where it lies inside that one,
// so trees of any depth or width need only a few open folders.
void walk_tree(FileSystem& fs, const std::filesystem::path& top, TreeVisitor& visitor,
               const WalkOptions& options = {});

// Whether `entry`, of the visited `folder`, is the one named `name` at the top of the walk
// (as a backup's manifest is, which is no file of the data folder).
bool is_top_entry(const VisitedFolder& folder, const Entry& entry,
                  const std::filesystem::path& name);
// Whether it is one of those named `names`.
bool is_top_entry(const VisitedFolder& folder, const Entry& entry,
                  const std::vector<std::filesystem::path>& names);

// How many threads share a walk or a copy on `fs`: a few, whatever the machine, as many as
// the file system takes.
std::size_t worker_count(const FileSystem& fs);

}  // namespace larkspan::store
