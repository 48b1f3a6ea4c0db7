#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/browser_files/bookmark_tree.h"

// What changed in the links between two bookmark trees.
//
// A link is known by its address and its title together. Each (url, title) is a multiset
// over the folders it stands in, a folder being the path of folder names from its root
// ("Bookmarks bar/Work"). For each (url, title), copies in the same folder on both sides
// are unchanged; of the rest, the first copy left before is paired with the first left
// after as moved, and so on in the trees' order; what remains is removed (before) or added
// (after). So a renamed folder shows each of its links as moved, a link given another
// title is one removed and one added, and of a link kept twice one copy can move while the
// other stays. Empty folders and the order inside a folder are not compared.
namespace larkspan::browser_files {

struct BookmarkChange {
    std::string url;
    std::string title;
    std::string folder;       // where the link is (added, moved) or was (removed)
    std::string from_folder;  // where a moved link was; empty otherwise

    bool operator==(const BookmarkChange&) const = default;
};

// Each list in the order of the tree it comes from: removed in the earlier one's, added and
// moved in the later one's.
struct BookmarkDiff {
    std::vector<BookmarkChange> added;
    std::vector<BookmarkChange> removed;
    std::vector<BookmarkChange> moved;

    bool empty() const { return added.empty() && removed.empty() && moved.empty(); }
    bool operator==(const BookmarkDiff&) const = default;
};

BookmarkDiff diff_bookmarks(const BookmarkTree& before, const BookmarkTree& after);

// {"added": [...], "removed": [...], "moved": [...]}, each change an object with url,
// title and folder, and from_folder for a move.
nlohmann::json diff_json(const BookmarkDiff& diff);

}  // namespace larkspan::browser_files
