// Bookmarks written as the Netscape bookmark file browsers import: the form the browser's
// own export has, read back by a strict reader of that form.
#include "core/browser_files/bookmark_html.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/browser_samples.h"
#include "support/netscape_bookmarks.h"

namespace larkspan::browser_files {
namespace {

using test::NetscapeEntry;

// 2025-01-31 08:05:09.75 UTC in the file's unit, and in seconds since 1970.
constexpr std::int64_t moment = 13'382'784'309'750'000;
constexpr const char* moment_seconds = "1738310709";

BookmarkNode link(std::string name, std::string url, std::optional<std::int64_t> added = moment) {
    return {BookmarkNode::Kind::link, std::move(name), std::move(url), added, std::nullopt, {}};
}

BookmarkNode folder(std::string name, std::vector<BookmarkNode> children) {
    return {BookmarkNode::Kind::folder, std::move(name),    {}, moment,
            moment + 1'000'000,         std::move(children)};
}

// What an importer reads for `node`, as the writer means to give it.
NetscapeEntry expected(const BookmarkNode& node) {
    if (node.kind == BookmarkNode::Kind::link) {
        return {false, node.name, node.url, std::to_string(unix_seconds(node.added)),
                {},    false,     {}};
    }
    NetscapeEntry entry{true,
                        node.name,
                        {},
                        std::to_string(unix_seconds(node.added)),
                        std::to_string(unix_seconds(node.modified)),
                        false,
                        {}};
    for (const BookmarkNode& child : node.children) {
        entry.children.push_back(expected(child));
    }
    return entry;
}

TEST(BookmarkHtml, ReadsBackAsTheTreeItWasMadeFrom) {
    BookmarkTree tree;
    tree.bar = folder(
        std::string(bookmarks_bar_name),
        {folder("Work & \"Play\" <2025>",
                {link("Q&A: \"quotes\" & <tags>", "https://example.com/search?q=a&b=\"c\"&lt=<d>"),
                 folder("Ελληνικά", {link("Zürich 日本 🚲", "https://例え.jp/")}),
                 folder("Empty", {})}),
         link("Top", "https://example.net/", std::nullopt)});
    tree.other = folder(std::string(other_bookmarks_name),
                        {link("Elsewhere", "https://example.org/"),
                         folder("Kept", {link("Inside", "https://example.org/in")})});
    tree.mobile = folder(std::string(mobile_bookmarks_name), {link("Phone", "https://m.example/")});

    const auto read = test::parse_netscape_bookmarks(bookmarks_html(tree));
    ASSERT_TRUE(read.has_value()) << bookmarks_html(tree);

    // The bar is the toolbar folder; the other and mobile bookmarks follow at the top.
    NetscapeEntry bar = expected(tree.bar);
    bar.toolbar = true;
    std::vector<NetscapeEntry> top{bar};
    for (const BookmarkNode* root : {&tree.other, &tree.mobile}) {
        for (const BookmarkNode& child : root->children) {
            top.push_back(expected(child));
        }
    }
    EXPECT_EQ(*read, top);
    EXPECT_EQ(read->at(0).children.at(0).add_date, moment_seconds);
    EXPECT_EQ(read->at(0).children.at(1).add_date, "0") << "a link without a date";
}

// The browser's export of a small tree, line for line (bookmark_html_writer.cc).
TEST(BookmarkHtml, IsWrittenAsTheBrowserExportsIt) {
    BookmarkTree tree;
    tree.bar = folder(std::string(bookmarks_bar_name), {link("A", "https://a.example/")});
    tree.other = folder(std::string(other_bookmarks_name), {link("B", "https://b.example/")});
    tree.mobile = folder(std::string(mobile_bookmarks_name), {});
    const std::string seconds = moment_seconds;
    const std::string later = std::to_string(std::stoll(seconds) + 1);
    EXPECT_EQ(bookmarks_html(tree),
              "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
              "<!-- This is an automatically generated file.\r\n"
              "     It will be read and overwritten.\r\n"
              "     DO NOT EDIT! -->\r\n"
              "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
              "<TITLE>Bookmarks</TITLE>\r\n"
              "<H1>Bookmarks</H1>\r\n"
              "<DL><p>\r\n"
              "    <DT><H3 ADD_DATE=\"" +
                  seconds + "\" LAST_MODIFIED=\"" + later +
                  "\" PERSONAL_TOOLBAR_FOLDER=\"true\">Bookmarks bar</H3>\r\n"
                  "    <DL><p>\r\n"
                  "        <DT><A HREF=\"https://a.example/\" ADD_DATE=\"" +
                  seconds +
                  "\">A</A>\r\n"
                  "    </DL><p>\r\n"
                  "    <DT><A HREF=\"https://b.example/\" ADD_DATE=\"" +
                  seconds +
                  "\">B</A>\r\n"
                  "</DL><p>\r\n");
}

// Importers read a line at a time: a line break in a name must not end the line.
TEST(BookmarkHtml, LineBreaksInNamesBecomeSpaces) {
    BookmarkTree tree;
    tree.bar = folder(std::string(bookmarks_bar_name), {folder("two\r\nlines", {})});
    tree.other =
        folder(std::string(other_bookmarks_name), {link("one\nmore", "https://x.example/")});
    const auto read = test::parse_netscape_bookmarks(bookmarks_html(tree));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->at(0).children.at(0).title, "two  lines");
    EXPECT_EQ(read->at(1).title, "one more");
}

TEST(BookmarkHtml, TimesAreWholeSecondsSince1970) {
    constexpr std::int64_t epoch = 11'644'473'600'000'000;  // 1970 in the file's unit
    struct Case {
        std::optional<std::int64_t> browser_time;
        std::int64_t seconds;
    };
    const Case cases[] = {
        {std::nullopt, 0},
        {0, 0},
        {epoch - 1, 0},
        {epoch, 0},
        {epoch + 1'999'999, 1},
        {moment, 1738310709},
        {std::numeric_limits<std::int64_t>::min(), 0},
        {std::numeric_limits<std::int64_t>::max(), 9211727563254},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unix_seconds(c.browser_time), c.seconds)
            << (c.browser_time ? std::to_string(*c.browser_time) : "none");
    }
}

TEST(BookmarkHtml, TheBrowsersFileReadsBack) {
    const auto tree = read_bookmarks(test::chromium_sample("bookmarks.json"));
    ASSERT_TRUE(tree.ok());
    const auto read = test::parse_netscape_bookmarks(bookmarks_html(tree.value()));
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 3u) << "the bar, then the other bookmarks' link and folder";
    EXPECT_TRUE(read->at(0).toolbar);
    EXPECT_EQ(read->at(0).children.at(0).title, "Work & \"Play\"");
    EXPECT_EQ(read->at(0).children.at(0).children.at(0).href, "https://example.com/docs?a=1&b=2");
    EXPECT_EQ(read->at(0).children.at(0).children.at(0).title, "Docs <a>");
    EXPECT_EQ(read->at(1).href, "https://example.com/other");
    EXPECT_TRUE(read->at(2).folder);
}

}  // namespace
}  // namespace larkspan::browser_files
