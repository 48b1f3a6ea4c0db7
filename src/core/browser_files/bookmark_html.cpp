#include "core/browser_files/bookmark_html.h"

#include <string_view>

namespace larkspan::browser_files {

namespace {

constexpr std::string_view header =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"
    "<!-- This is an automatically generated file.\r\n"
    "     It will be read and overwritten.\r\n"
    "     DO NOT EDIT! -->\r\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n"
    "<TITLE>Bookmarks</TITLE>\r\n"
    "<H1>Bookmarks</H1>\r\n"
    "<DL><p>\r\n";

// Microseconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t unix_epoch = 11'644'473'600'000'000;

// `text` escaped for HTML text or a double-quoted attribute. Importers read the file a line
// at a time, so a line break in a name (the browser's file may hold one) becomes a space.
void append_escaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\r':
            case '\n':
                out += ' ';
                break;
            default:
                out += c;
        }
    }
}

class Writer {
  public:
    void folder(const BookmarkNode& node, bool toolbar) {
        line();
        out_ += "<DT><H3 ADD_DATE=\"" + std::to_string(unix_seconds(node.added)) +
                "\" LAST_MODIFIED=\"" + std::to_string(unix_seconds(node.modified)) + "\"";
        if (toolbar) {
            out_ += " PERSONAL_TOOLBAR_FOLDER=\"true\"";
        }
        out_ += '>';
        append_escaped(out_, node.name);
        out_ += "</H3>\r\n";
        line();
        out_ += "<DL><p>\r\n";
        ++depth_;
        children(node);
        --depth_;
        line();
        out_ += "</DL><p>\r\n";
    }

    void children(const BookmarkNode& node) {
        for (const BookmarkNode& child : node.children) {
            if (child.kind == BookmarkNode::Kind::link) {
                link(child);
            } else {
                folder(child, false);
            }
        }
    }

    std::string finish() && { return std::move(out_); }

  private:
    void link(const BookmarkNode& node) {
        line();
        out_ += "<DT><A HREF=\"";
        append_escaped(out_, node.url);
        out_ += "\" ADD_DATE=\"" + std::to_string(unix_seconds(node.added)) + "\">";
        append_escaped(out_, node.name);
        out_ += "</A>\r\n";
    }

    void line() { out_.append(static_cast<std::size_t>(depth_) * 4, ' '); }

    std::string out_{header};
    int depth_ = 1;
};

}  // namespace

std::int64_t unix_seconds(std::optional<std::int64_t> browser_time) {
    if (!browser_time || *browser_time < unix_epoch) {
        return 0;
    }
    return (*browser_time - unix_epoch) / 1'000'000;
}

std::string bookmarks_html(const BookmarkTree& tree) {
    Writer writer;
    writer.folder(tree.bar, true);
    writer.children(tree.other);
    writer.children(tree.mobile);
    std::string out = std::move(writer).finish();
    out += "</DL><p>\r\n";
    return out;
}

}  // namespace larkspan::browser_files
