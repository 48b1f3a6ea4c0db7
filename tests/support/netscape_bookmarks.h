#pragma once

#include <optional>
#include <string>
#include <vector>

namespace larkspan::test {

// An entry of a Netscape bookmark file, as an importer reads it.
struct NetscapeEntry {
    bool folder = false;
    std::string title;
    std::string href;           // a link's
    std::string add_date;       // the attribute's text
    std::string last_modified;  // a folder's
    bool toolbar = false;       // PERSONAL_TOOLBAR_FOLDER="true"
    std::vector<NetscapeEntry> children;

    bool operator==(const NetscapeEntry&) const = default;
};

// The top level of a Netscape bookmark file; nothing when it is not in the form the
// browsers' importers read. Strict on purpose, as the line-by-line importers are: every
// line ends in CR LF, is indented four spaces a level, and holds one whole item (the header,
// "<DT><H3 ...>title</H3>" followed by "<DL><p>", "<DT><A ...>title</A>", or "</DL><p>");
// attributes are NAME="value" apart by single spaces; text and values are UTF-8 with no raw
// <, > or ", and & only in &amp; &lt; &gt; &quot; or &#39;.
std::optional<std::vector<NetscapeEntry>> parse_netscape_bookmarks(const std::string& text);

}  // namespace larkspan::test
