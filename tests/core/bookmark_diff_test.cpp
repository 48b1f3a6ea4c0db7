// What changed between two bookmark trees: links added, removed and moved, by address and
// title, with the folders they are in.
#include "core/browser_files/bookmark_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/browser_files/browser_json.h"

namespace larkspan::browser_files {
namespace {

// Both dates stay empty, so links made here differ only in address and title.
BookmarkNode link(std::string url, std::string title) {
    return {
        BookmarkNode::Kind::link, std::move(title), std::move(url), std::nullopt, std::nullopt, {}};
}

// The children are taken by value, so one link can stand in several folders and trees without
// their sharing it.
BookmarkNode folder(std::string name, std::vector<BookmarkNode> children) {
    return {BookmarkNode::Kind::folder, std::move(name), {}, std::nullopt, std::nullopt,
            std::move(children)};
}

// The roots carry the browser's own names because folder paths in a diff begin with them, as in
// "Bookmarks bar/Work". The mobile root is empty in these trees.
BookmarkTree tree(std::vector<BookmarkNode> bar, std::vector<BookmarkNode> other = {}) {
    return {folder(std::string(bookmarks_bar_name), std::move(bar)),
            folder(std::string(other_bookmarks_name), std::move(other)),
            folder(std::string(mobile_bookmarks_name), {})};
}

const BookmarkNode a = link("https://a.example/", "A");
const BookmarkNode b = link("https://b.example/", "B");
const BookmarkNode c = link("https://c.example/", "C");

// For an added or moved link `folder` is where it is now, for a removed one where it was. Only a
// move fills `from`.
BookmarkChange change(const BookmarkNode& node, std::string folder, std::string from = {}) {
    return {node.url, node.name, std::move(folder), std::move(from)};
}

TEST(BookmarkDiff, NamesWhatWasAddedRemovedAndMoved) {
    struct Case {
        const char* what;
        BookmarkTree before;
        BookmarkTree after;
        BookmarkDiff diff;
    };
    const std::string bar(bookmarks_bar_name);
    const std::string other(other_bookmarks_name);
    // Links match by address and title together, so a new title is one removed and one added, not
    // a move. Copies still in their folder are matched first, and only what is left over can be a
    // move: with two copies in X before, and one each in X and Y after, the X copies pair up and
    // the other went from X to Y. Renaming "Work" moves the links in it at any depth, since their
    // paths change, but folders themselves are never listed.
    const Case cases[] = {
        {"nothing", tree({a, folder("Work", {b})}), tree({a, folder("Work", {b})}), {}},
        {"order in a folder", tree({a, b, c}), tree({c, a, b}), {}},
        {"an empty folder", tree({a}), tree({a, folder("New", {})}), {}},
        {"added in a folder",
         tree({folder("Work", {a})}),
         tree({folder("Work", {a, b})}),
         {{change(b, bar + "/Work")}, {}, {}}},
        {"removed", tree({a, b}, {c}), tree({a}, {c}), {{}, {change(b, bar)}, {}}},
        {"moved to another root", tree({a, b}), tree({a}, {b}), {{}, {}, {change(b, other, bar)}}},
        {"moved into a folder",
         tree({a, folder("Work", {})}),
         tree({folder("Work", {a})}),
         {{}, {}, {change(a, bar + "/Work", bar)}}},
        {"a folder renamed",
         tree({folder("Work", {a, folder("Old", {b})})}),
         tree({folder("Job", {a, folder("Old", {b})})}),
         {{},
          {},
          {change(a, bar + "/Job", bar + "/Work"),
           change(b, bar + "/Job/Old", bar + "/Work/Old")}}},
        {"a title changed",
         tree({a}),
         tree({link(a.url, "A, renamed")}),
         {{change(link(a.url, "A, renamed"), bar)}, {change(a, bar)}, {}}},
        {"one of two copies removed",
         tree({folder("X", {a}), folder("Y", {a})}),
         tree({folder("X", {}), folder("Y", {a})}),
         {{}, {change(a, bar + "/X")}, {}}},
        {"the other of two copies removed",
         tree({folder("X", {a}), folder("Y", {a})}),
         tree({folder("X", {a}), folder("Y", {})}),
         {{}, {change(a, bar + "/Y")}, {}}},
        {"a third copy added",
         tree({folder("X", {a}), folder("Y", {a})}),
         tree({folder("X", {a}), folder("Y", {a}), folder("Z", {a})}),
         {{change(a, bar + "/Z")}, {}, {}}},
        {"two copies in one folder, one moved",
         tree({folder("X", {a, a})}),
         tree({folder("X", {a}), folder("Y", {a})}),
         {{}, {}, {change(a, bar + "/Y", bar + "/X")}}},
        {"the same address, another title",
         tree({a}),
         tree({a, link(a.url, "Also A")}),
         {{change(link(a.url, "Also A"), bar)}, {}, {}}},
    };
    // Inside this loop `c` is the case and hides the bookmark of that name.
    for (const Case& c : cases) {
        // The older tree goes first; the other way round, added and removed would change places.
        const BookmarkDiff diff = diff_bookmarks(c.before, c.after);
        EXPECT_EQ(diff.added, c.diff.added) << c.what;
        EXPECT_EQ(diff.removed, c.diff.removed) << c.what;
        EXPECT_EQ(diff.moved, c.diff.moved) << c.what;
    }
}

TEST(BookmarkDiff, ListsChangesInTheOrderOfTheirTrees) {
    const BookmarkTree before = tree({c, b, a});
    const BookmarkTree after = tree({}, {a, b, c});
    const BookmarkDiff diff = diff_bookmarks(before, after);
    const std::string bar(bookmarks_bar_name);
    const std::string other(other_bookmarks_name);
    // The links stood as c, b, a before and as a, b, c after. Moves follow the later tree.
    EXPECT_EQ(diff.moved,
              (std::vector{change(a, other, bar), change(b, other, bar), change(c, other, bar)}));
    const BookmarkDiff back = diff_bookmarks(tree({c, b, a}), tree({}));
    // Removed links are not in the later tree, so they keep the order of the earlier one: c, b, a.
    EXPECT_EQ(back.removed, (std::vector{change(c, bar), change(b, bar), change(a, bar)}));
}

TEST(BookmarkDiff, AsJson) {
    // The quotes, the umlaut and the angle brackets must come through the JSON unchanged; nothing
    // is escaped for HTML here.
    const BookmarkDiff diff{
        {{"https://a.example/?x=\"1\"", "Ä & <b>", "Bookmarks bar/Work", {}}},
        {{"https://b.example/", "B", "Other bookmarks", {}}},
        {{"https://c.example/", "C", "Bookmarks bar/Job", "Bookmarks bar/Work"}}};
    const auto read = read_browser_json(json_text(diff_json(diff)));
    ASSERT_TRUE(read.ok());
    // Comparing parsed values leaves the order of keys and the spacing out of it. Only a moved
    // link has from_folder; the other two lists must not carry even an empty one.
    EXPECT_EQ(read.value(), nlohmann::json::parse(R"({
        "added": [{"url": "https://a.example/?x=\"1\"", "title": "Ä & <b>",
                   "folder": "Bookmarks bar/Work"}],
        "removed": [{"url": "https://b.example/", "title": "B", "folder": "Other bookmarks"}],
        "moved": [{"url": "https://c.example/", "title": "C", "folder": "Bookmarks bar/Job",
                   "from_folder": "Bookmarks bar/Work"}]})"));
    // Empty lists are written as [] and not left out, so a reader finds all three keys. They come
    // in alphabetical order because nlohmann's json sorts an object's keys.
    EXPECT_EQ(json_text(diff_json({})), R"({"added":[],"moved":[],"removed":[]})");
}

}  // namespace
}  // namespace larkspan::browser_files
