#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/browser_files/browser_json.h"
#include "core/browser_files/read_outcome.h"

// A profile's bookmarks, from the browser's `Bookmarks` file (its JSON form, written by
// components/bookmarks/browser/bookmark_codec.cc).
namespace larkspan::browser_files {

struct BookmarkNode {
    enum class Kind { link, folder };
    Kind kind = Kind::folder;
    std::string name;
    std::string url;  // a link's address, as the file has it; empty for a folder
    // Microseconds since 1601-01-01 UTC, the file's own unit; nothing where the file gives
    // none or no number. `modified` is a folder's last change.
    std::optional<std::int64_t> added;
    std::optional<std::int64_t> modified;
    std::vector<BookmarkNode> children;  // a folder's, in order

    bool operator==(const BookmarkNode&) const = default;
};

// The browser's three roots, always in this order. The browser names them in its own
// language whatever the file says, so here they carry these names.
struct BookmarkTree {
    BookmarkNode bar;     // the bookmarks bar ("bookmark_bar")
    BookmarkNode other;   // other bookmarks ("other")
    BookmarkNode mobile;  // mobile bookmarks ("synced")

    bool operator==(const BookmarkTree&) const = default;
};

inline constexpr std::string_view bookmarks_bar_name = "Bookmarks bar";
inline constexpr std::string_view other_bookmarks_name = "Other bookmarks";
inline constexpr std::string_view mobile_bookmarks_name = "Mobile bookmarks";

// The tree a `Bookmarks` file holds. Its structure must be the browser's: an object whose
// `roots` holds the three roots as folders; each node an object whose `type` is "url" (with
// a string `url`) or "folder" (with a `children` array). Anything else is a wrong_shape
// fault naming the value. What the browser fills in itself when it is missing (a name, a
// date) is read as empty. Never throws.
ReadOutcome<BookmarkTree, FileFault> read_bookmarks(std::string_view text);

// How many links the tree holds, in every folder.
std::size_t link_count(const BookmarkTree& tree);

}  // namespace larkspan::browser_files
