/*
 * Turns the text of a bookmarks file into a tree of nodes, and counts the links in such a tree.
 * read_bookmarks parses the text, then builds the three roots one after another, each by a
 * recursive descent that checks a node before its children. The first value of the wrong shape
 * ends the descent with an exception, which read_bookmarks turns into a fault, so no partial tree
 * comes out. Names and dates are treated more leniently: a missing or mistyped one does not stop
 * the read.
 */
#include "core/browser_files/bookmark_tree.h"

#include <charconv>
#include <utility>

namespace larkspan::browser_files {

namespace {

using nlohmann::json;

// Carries the path of the bad value up through any depth of recursion. read_bookmarks catches it;
// another caller of node_of or root_of would have to do the same.
struct WrongShape {
    std::string where;
};

// The browser writes its times as decimal strings of an int64.
std::optional<std::int64_t> time_of(const json& node, const char* key) {
    const auto found = node.find(key);
    if (found == node.end() || !found->is_string()) {
        return std::nullopt;
    }
    const std::string& text = found->get_ref<const std::string&>();
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so the check of `end` refuses
    // "12x". A number past the int64 range sets `error`, as does an empty string.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The string at `key`, or an empty one where it is missing or not a string.
std::string string_or_empty(const json& node, const char* key) {
    const auto found = node.find(key);
    return found != node.end() && found->is_string() ? found->get<std::string>() : std::string{};
}

// The node at `value`, whose path is `where`. Recursion is bounded: the file was read no
// deeper than browser_json_depth.
BookmarkNode node_of(const json& value, const std::string& where, bool is_root) {
    if (!value.is_object()) {
        throw WrongShape{where};
    }
    BookmarkNode node;
    node.name = string_or_empty(value, "name");
    node.added = time_of(value, "date_added");
    // The roots are folders whatever their `type` says; the browser makes them itself.
    const auto type = value.find("type");
    // A root is never a link, even if its type says "url", so it always goes on to need
    // `children`.
    const bool is_link = !is_root && type != value.end() && *type == "url";
    if (!is_root &&
        (type == value.end() || !type->is_string() || (!is_link && *type != "folder"))) {
        throw WrongShape{where + ".type"};
    }
    if (is_link) {
        node.kind = BookmarkNode::Kind::link;
        const auto url = value.find("url");
        if (url == value.end() || !url->is_string()) {
            throw WrongShape{where + ".url"};
        }
        node.url = url->get<std::string>();
        return node;
    }
    node.kind = BookmarkNode::Kind::folder;
    node.modified = time_of(value, "date_modified");
    const auto children = value.find("children");
    if (children == value.end() || !children->is_array()) {
        throw WrongShape{where + ".children"};
    }
    node.children.reserve(children->size());
    // The path grows by one step a level, so a bad link two folders down is reported as, say,
    // roots.other.children[0].children[3].url.
    for (std::size_t i = 0; i < children->size(); ++i) {
        node.children.push_back(
            node_of((*children)[i], where + ".children[" + std::to_string(i) + "]", false));
    }
    return node;
}

BookmarkNode root_of(const json& roots, const char* key, std::string_view name) {
    const auto found = roots.find(key);
    if (found == roots.end()) {
        throw WrongShape{std::string("roots.") + key};
    }
    BookmarkNode root = node_of(*found, std::string("roots.") + key, true);
    root.name = name;
    return root;
}

// A folder adds nothing for itself: one holding two links and a subfolder with one link gives 3.
std::size_t links_in(const BookmarkNode& node) {
    if (node.kind == BookmarkNode::Kind::link) {
        return 1;
    }
    std::size_t count = 0;
    for (const BookmarkNode& child : node.children) {
        count += links_in(child);
    }
    return count;
}

}  // namespace

ReadOutcome<BookmarkTree, FileFault> read_bookmarks(std::string_view text) {
    auto file = read_browser_json(text);
    if (!file) {
        return file.fault();
    }
    const json& top = file.value();
    try {
        if (!top.is_object()) {
            // The empty path stands for the top value itself.
            throw WrongShape{""};
        }
        const auto roots = top.find("roots");
        if (roots == top.end() || !roots->is_object()) {
            throw WrongShape{"roots"};
        }
        // Braced initializers run from left to right, so where several roots are bad, the fault
        // names the first in this order.
        return BookmarkTree{root_of(*roots, "bookmark_bar", bookmarks_bar_name),
                            root_of(*roots, "other", other_bookmarks_name),
                            root_of(*roots, "synced", mobile_bookmarks_name)};
    } catch (const WrongShape& wrong) {
        return FileFault{JsonFault::wrong_shape, 0, wrong.where};
    }
}

std::size_t link_count(const BookmarkTree& tree) {
    return links_in(tree.bar) + links_in(tree.other) + links_in(tree.mobile);
}

}  // namespace larkspan::browser_files
