// A `Bookmarks` file read as the browser reads it: the real file's tree, and broken files
// as faults that name what is wrong, never a crash.
#include "core/browser_files/bookmark_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "support/browser_samples.h"

namespace larkspan::browser_files {
namespace {

using Kind = BookmarkNode::Kind;

// The counts are asserted before the children are indexed, so a tree that came out too small ends
// the test instead of reading past a list.
TEST(BookmarkTree, ReadsTheBrowsersOwnFile) {
    const auto read = read_bookmarks(test::chromium_sample("bookmarks.json"));
    ASSERT_TRUE(read.ok());
    const BookmarkTree& tree = read.value();

    EXPECT_EQ(tree.bar.name, "Bookmarks bar");
    EXPECT_EQ(tree.other.name, "Other bookmarks");
    EXPECT_EQ(tree.mobile.name, "Mobile bookmarks");
    EXPECT_EQ(tree.bar.modified, 13443404880151250);
    ASSERT_EQ(tree.bar.children.size(), 2u);

    const BookmarkNode& work = tree.bar.children[0];
    EXPECT_EQ(work.kind, Kind::folder);
    EXPECT_EQ(work.name, "Work & \"Play\"");
    // The unit is a millionth of a second: taking off 11644473600000000, which is 1970 in this
    // unit, leaves 1798931280 whole seconds. Values of this size need 64 bits.
    EXPECT_EQ(work.added, 13443404880149448);
    ASSERT_EQ(work.children.size(), 2u);
    EXPECT_EQ(work.children[0].kind, Kind::link);
    EXPECT_EQ(work.children[0].name, "Docs <a>") << "the file escapes < as \\u003C";
    EXPECT_EQ(work.children[0].url, "https://example.com/docs?a=1&b=2");
    EXPECT_EQ(work.children[0].added, 13443404880149786);
    EXPECT_EQ(work.children[1].name, "Ελληνικά");
    ASSERT_EQ(work.children[1].children.size(), 1u);
    EXPECT_EQ(work.children[1].children[0].name, "Zürich 日本");

    EXPECT_EQ(tree.bar.children[1].name, "Top");
    ASSERT_EQ(tree.other.children.size(), 2u);
    EXPECT_EQ(tree.other.children[0].url, "https://example.com/other");
    EXPECT_EQ(tree.other.children[1].kind, Kind::folder);
    EXPECT_TRUE(tree.other.children[1].children.empty());
    EXPECT_TRUE(tree.mobile.children.empty());
    // Only links count, at any depth and under every root: "Docs <a>", "Zürich 日本" and "Top" in
    // the bar and one in the other bookmarks. The folders, the empty one included, add nothing.
    EXPECT_EQ(link_count(tree), 4u);
}

// What the browser fills in itself is read as empty, not as a fault.
TEST(BookmarkTree, MissingNamesAndDatesAreEmpty) {
    // The link has no name and a date that is no number, and the roots have neither names nor
    // dates. This leniency ends at type, url and children, whose absence or wrong type is a fault
    // in BrokenFilesAreFaultsNamingTheValue.
    const auto read = read_bookmarks(
        R"({"roots": {"bookmark_bar": {"children": [{"type": "url", "url": "https://a.example/",
            "date_added": "soon"}]}, "other": {"children": []}, "synced": {"children": []}}})");
    ASSERT_TRUE(read.ok());
    const BookmarkNode& link = read.value().bar.children.at(0);
    EXPECT_EQ(link.name, "");
    EXPECT_EQ(link.added, std::nullopt);
    EXPECT_EQ(read.value().bar.added, std::nullopt);
}

// `levels` folders, each inside the one before, in the bookmarks bar, the innermost holding
// one link. Every folder adds two levels of JSON (its object and its children).
std::string nested_folders(int levels) {
    // The text is put together by hand, so even a hundred thousand levels need no recursion in the
    // test itself. The bar comes last, so that the innermost folder is followed by closing
    // brackets only.
    std::string text = R"({"roots": {"other": {"children": []}, "synced": {"children": []},)"
                       R"( "bookmark_bar": {"children": [)";
    for (int i = 0; i < levels; ++i) {
        text += R"({"type": "folder", "name": "f", "children": [)";
    }
    text += R"({"type": "url", "name": "deep", "url": "https://deep.example/"})";
    for (int i = 0; i < levels; ++i) {
        text += "]}";
    }
    // Closes the bar's children, the bar, roots and the file's object, in that order.
    return text + "]}}}";
}

// `bar` goes in as it is, so a case can pass a wrong or broken value. The other two roots are
// sound, which leaves the bar as the only place for a fault.
std::string roots_with_bar(const std::string& bar) {
    return R"({"roots": {"bookmark_bar": )" + bar +
           R"(, "other": {"children": []}, "synced": {"children": []}}})";
}

TEST(BookmarkTree, FilesAsDeepAsTheBrowserReadsAreRead) {
    // Nesting counts every array and object, the file's own object first: 200 levels are
    // read, 201 are not.
    const auto with_nesting = [](int levels) {
        // The last brace is cut off to add one more key to the file's object. That object is level
        // 1, so levels - 1 arrays inside it reach exactly `levels`; the roots go only four deep
        // and do not matter.
        const std::string roots = roots_with_bar(R"({"children": []})");
        return roots.substr(0, roots.size() - 1) + R"(, "meta_info": )" +
               std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
    };
    // The limit holds for the whole file, also under a key that is not part of the bookmarks.
    EXPECT_TRUE(read_bookmarks(with_nesting(200)).ok());
    EXPECT_EQ(read_bookmarks(with_nesting(201)).fault().kind, JsonFault::too_deep);
    // The file's object, roots, the bar and its children take four levels, each folder
    // two, the link one: 97 folders make 199.
    const auto deepest = read_bookmarks(nested_folders(97));
    ASSERT_TRUE(deepest.ok());
    // The link sits in the innermost folder, so finding it shows that the tree was read to its end
    // and not cut short.
    EXPECT_EQ(link_count(deepest.value()), 1u);
    // 98 folders make 4 + 196 + 1 = 201 levels. This shape gives odd numbers only, which is why
    // the limit of 200 itself is tested with plain arrays above.
    EXPECT_EQ(read_bookmarks(nested_folders(98)).fault().kind, JsonFault::too_deep);
    // Brackets inside names are text, however many, after an escaped quote too.
    const std::string brackets(500, '[');
    // The name begins with an escaped quote. A count of levels that took it for the end of the
    // string would see 500 open brackets and report too_deep.
    EXPECT_TRUE(
        read_bookmarks(roots_with_bar(R"({"name": "\")" + brackets + R"(", "children": []})"))
            .ok());
}

TEST(BookmarkTree, BrokenFilesAreFaultsNamingTheValue) {
    const std::string real = test::chromium_sample("bookmarks.json");
    struct Case {
        const char* what;
        std::string text;
        JsonFault kind;
        std::string where;
    };
    // `where` is the path to the value at fault, also when that value is missing, as for
    // roots.synced. It is empty when the text is no JSON, is too deep, or is wrong at the top. The
    // million brackets are never closed, yet the fault must be too_deep and not not_json, so the
    // depth has to be noticed before the end of the text is.
    const Case cases[] = {
        {"empty", "", JsonFault::not_json, ""},
        {"cut in half", real.substr(0, real.size() / 2), JsonFault::not_json, ""},
        {"not UTF-8", roots_with_bar("{\"name\": \"\xff\", \"children\": []}"), JsonFault::not_json,
         ""},
        {"a million brackets", std::string(1'000'000, '['), JsonFault::too_deep, ""},
        {"a hundred thousand folders", nested_folders(100'000), JsonFault::too_deep, ""},
        {"an array", "[]", JsonFault::wrong_shape, ""},
        {"roots an array", R"({"roots": []})", JsonFault::wrong_shape, "roots"},
        {"no mobile root",
         R"({"roots": {"bookmark_bar": {"children": []}, "other": {"children": []}}})",
         JsonFault::wrong_shape, "roots.synced"},
        {"a root's children an object", roots_with_bar(R"({"children": {}})"),
         JsonFault::wrong_shape, "roots.bookmark_bar.children"},
        {"a child a number", roots_with_bar(R"({"children": [1]})"), JsonFault::wrong_shape,
         "roots.bookmark_bar.children[0]"},
        {"no type", roots_with_bar(R"({"children": [{"name": "x"}]})"), JsonFault::wrong_shape,
         "roots.bookmark_bar.children[0].type"},
        {"a type the browser has not", roots_with_bar(R"({"children": [{"type": "separator"}]})"),
         JsonFault::wrong_shape, "roots.bookmark_bar.children[0].type"},
        {"type a number", roots_with_bar(R"({"children": [{"type": 1}]})"), JsonFault::wrong_shape,
         "roots.bookmark_bar.children[0].type"},
        {"a link's url a number",
         roots_with_bar(R"({"children": [{"type": "folder", "children": [{"type": "url",
             "url": 7}]}]})"),
         JsonFault::wrong_shape, "roots.bookmark_bar.children[0].children[0].url"},
        {"a folder without children", roots_with_bar(R"({"children": [{"type": "folder"}]})"),
         JsonFault::wrong_shape, "roots.bookmark_bar.children[0].children"},
    };
    for (const Case& c : cases) {
        const auto read = read_bookmarks(c.text);
        // fault() has a meaning only after a failed read, so a file that was read by mistake must
        // stop the test here.
        ASSERT_FALSE(read.ok()) << c.what;
        EXPECT_EQ(read.fault().kind, c.kind) << c.what;
        EXPECT_EQ(read.fault().where, c.where) << c.what;
    }
}

}  // namespace
}  // namespace larkspan::browser_files
