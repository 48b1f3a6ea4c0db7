#include "core/browser_files/bookmark_diff.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>

namespace larkspan::browser_files {

namespace {

struct Placed {
    std::string folder;
    std::size_t order = 0;  // the link's place in its tree, counted over all its links
};

using Key = std::pair<std::string, std::string>;  // url, title
using Places = std::map<Key, std::vector<Placed>>;

void collect(const BookmarkNode& folder, const std::string& path, Places& places,
             std::size_t& order) {
    for (const BookmarkNode& child : folder.children) {
        if (child.kind == BookmarkNode::Kind::link) {
            places[{child.url, child.name}].push_back({path, order++});
        } else {
            collect(child, path + "/" + child.name, places, order);
        }
    }
}

Places places_in(const BookmarkTree& tree) {
    Places places;
    std::size_t order = 0;
    for (const BookmarkNode* root : {&tree.bar, &tree.other, &tree.mobile}) {
        collect(*root, root->name, places, order);
    }
    return places;
}

// Takes from `before` and `after` the copies that stand in the same folder on both sides.
void drop_unchanged(std::vector<Placed>& before, std::vector<Placed>& after) {
    std::vector<Placed> left_before;
    for (Placed& earlier : before) {
        const auto same = std::find_if(after.begin(), after.end(), [&](const Placed& later) {
            return later.folder == earlier.folder;
        });
        if (same != after.end()) {
            after.erase(same);
        } else {
            left_before.push_back(std::move(earlier));
        }
    }
    before = std::move(left_before);
}

struct Ordered {
    std::size_t order;
    BookmarkChange change;
};

std::vector<BookmarkChange> in_order(std::vector<Ordered> changes) {
    std::sort(changes.begin(), changes.end(),
              [](const Ordered& a, const Ordered& b) { return a.order < b.order; });
    std::vector<BookmarkChange> out;
    out.reserve(changes.size());
    for (Ordered& ordered : changes) {
        out.push_back(std::move(ordered.change));
    }
    return out;
}

nlohmann::json changes_json(const std::vector<BookmarkChange>& changes, bool moved) {
    nlohmann::json list = nlohmann::json::array();
    for (const BookmarkChange& change : changes) {
        nlohmann::json item = {
            {"url", change.url}, {"title", change.title}, {"folder", change.folder}};
        if (moved) {
            item["from_folder"] = change.from_folder;
        }
        list.push_back(std::move(item));
    }
    return list;
}

}  // namespace

BookmarkDiff diff_bookmarks(const BookmarkTree& before, const BookmarkTree& after) {
    Places earlier = places_in(before);
    Places later = places_in(after);
    std::vector<Ordered> added, removed, moved;
    for (auto& [key, before_places] : earlier) {
        const auto& [url, title] = key;
        std::vector<Placed> after_places;
        if (const auto found = later.find(key); found != later.end()) {
            after_places = std::move(found->second);
            later.erase(found);
        }
        drop_unchanged(before_places, after_places);
        const std::size_t pairs = std::min(before_places.size(), after_places.size());
        for (std::size_t i = 0; i < pairs; ++i) {
            moved.push_back({after_places[i].order,
                             {url, title, after_places[i].folder, before_places[i].folder}});
        }
        for (std::size_t i = pairs; i < before_places.size(); ++i) {
            removed.push_back({before_places[i].order, {url, title, before_places[i].folder, {}}});
        }
        for (std::size_t i = pairs; i < after_places.size(); ++i) {
            added.push_back({after_places[i].order, {url, title, after_places[i].folder, {}}});
        }
    }
    for (const auto& [key, after_places] : later) {
        for (const Placed& placed : after_places) {
            added.push_back({placed.order, {key.first, key.second, placed.folder, {}}});
        }
    }
    return {in_order(std::move(added)), in_order(std::move(removed)), in_order(std::move(moved))};
}

nlohmann::json diff_json(const BookmarkDiff& diff) {
    return {{"added", changes_json(diff.added, false)},
            {"removed", changes_json(diff.removed, false)},
            {"moved", changes_json(diff.moved, true)}};
}

}  // namespace larkspan::browser_files
