#include "support/netscape_bookmarks.h"

#include <map>
#include <string_view>

namespace larkspan::test {

namespace {

constexpr std::string_view header_lines[] = {
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>",
    "<!-- This is an automatically generated file.",
    "     It will be read and overwritten.",
    "     DO NOT EDIT! -->",
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">",
    "<TITLE>Bookmarks</TITLE>",
    "<H1>Bookmarks</H1>",
    "<DL><p>",
};

bool valid_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x06 ? 2
                                   : (lead >> 4) == 0x0e ? 3
                                   : (lead >> 3) == 0x1e ? 4
                                                         : 0;
        if (length == 0 || at + length > text.size()) {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

// `text` with its entities decoded; nothing where it holds a raw <, > or ", or a & that
// begins none of the five entities.
std::optional<std::string> decoded(std::string_view text) {
    static const std::map<std::string_view, char> entities = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '<' || c == '>' || c == '"') {
            return std::nullopt;
        }
        if (c != '&') {
            out += c;
            ++at;
            continue;
        }
        bool known = false;
        for (const auto& [entity, character] : entities) {
            if (text.substr(at, entity.size()) == entity) {
                out += character;
                at += entity.size();
                known = true;
                break;
            }
        }
        if (!known) {
            return std::nullopt;
        }
    }
    return out;
}

// ` NAME="value"` pairs, each value decoded; nothing when they are not exactly that.
std::optional<std::map<std::string, std::string>> attributes(std::string_view text) {
    std::map<std::string, std::string> found;
    while (!text.empty()) {
        if (text[0] != ' ') {
            return std::nullopt;
        }
        const std::size_t equals = text.find("=\"");
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string name(text.substr(1, equals - 1));
        const std::size_t close = text.find('"', equals + 2);
        if (name.empty() || name.find_first_of(" \"<>") != std::string::npos ||
            close == std::string_view::npos || found.contains(name)) {
            return std::nullopt;
        }
        auto value = decoded(text.substr(equals + 2, close - equals - 2));
        if (!value) {
            return std::nullopt;
        }
        found[name] = std::move(*value);
        text.remove_prefix(close + 1);
    }
    return found;
}

// "<DT><OPEN attributes>title</CLOSE>" as its attributes and title.
struct Item {
    std::map<std::string, std::string> attributes;
    std::string title;
};
std::optional<Item> item(std::string_view line, std::string_view open, std::string_view close) {
    const std::string start = "<DT><" + std::string(open);
    const std::string end = "</" + std::string(close) + ">";
    if (!line.starts_with(start) || !line.ends_with(end)) {
        return std::nullopt;
    }
    line.remove_prefix(start.size());
    line.remove_suffix(end.size());
    const std::size_t tag_end = line.find('>');
    if (tag_end == std::string_view::npos) {
        return std::nullopt;
    }
    auto found = attributes(line.substr(0, tag_end));
    auto title = decoded(line.substr(tag_end + 1));
    if (!found || !title) {
        return std::nullopt;
    }
    return Item{std::move(*found), std::move(*title)};
}

std::optional<std::vector<std::string_view>> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view line = text.substr(0, end);
        if (line.find_first_of("\r\n") != std::string_view::npos) {
            return std::nullopt;
        }
        lines.push_back(line);
        text.remove_prefix(end + 2);
    }
    return lines;
}

}  // namespace

std::optional<std::vector<NetscapeEntry>> parse_netscape_bookmarks(const std::string& text) {
    const auto lines = lines_of(text);
    if (!valid_utf8(text) || !lines || lines->size() < std::size(header_lines) + 1) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < std::size(header_lines); ++i) {
        if ((*lines)[i] != header_lines[i]) {
            return std::nullopt;
        }
    }
    NetscapeEntry top;
    std::vector<NetscapeEntry*> open{&top};
    bool folder_needs_list = false;
    for (std::size_t i = std::size(header_lines); i < lines->size(); ++i) {
        if (open.empty()) {
            return std::nullopt;  // something after the last </DL><p>
        }
        std::string_view line = (*lines)[i];
        const std::size_t depth = open.size() - 1;
        const std::size_t indent = line.find_first_not_of(' ');
        // A folder's list and its end stand at the folder's own indent: an entry's in the
        // list that holds it, one less than the entries inside.
        const bool ends_list =
            line.substr(indent == std::string_view::npos ? 0 : indent) == "</DL><p>";
        const std::size_t wanted = (ends_list ? depth : depth + 1) * 4;
        if (indent != wanted) {
            return std::nullopt;
        }
        line.remove_prefix(indent);
        if (folder_needs_list) {
            if (line != "<DL><p>") {
                return std::nullopt;
            }
            folder_needs_list = false;
            open.push_back(&open.back()->children.back());
        } else if (ends_list) {
            open.pop_back();
        } else if (auto folder = item(line, "H3", "H3")) {
            auto& found = folder->attributes;
            NetscapeEntry entry{true,
                                std::move(folder->title),
                                {},
                                found["ADD_DATE"],
                                found["LAST_MODIFIED"],
                                false,
                                {}};
            if (found.contains("PERSONAL_TOOLBAR_FOLDER")) {
                if (found["PERSONAL_TOOLBAR_FOLDER"] != "true") {
                    return std::nullopt;
                }
                entry.toolbar = true;
            }
            if (found.size() != 2 + (entry.toolbar ? 1 : 0) || !found.contains("ADD_DATE") ||
                !found.contains("LAST_MODIFIED")) {
                return std::nullopt;
            }
            open.back()->children.push_back(std::move(entry));
            folder_needs_list = true;
        } else if (auto link = item(line, "A", "A")) {
            auto& found = link->attributes;
            if (found.size() != 2 || !found.contains("HREF") || !found.contains("ADD_DATE")) {
                return std::nullopt;
            }
            open.back()->children.push_back(
                {false, std::move(link->title), found["HREF"], found["ADD_DATE"], {}, false, {}});
        } else {
            return std::nullopt;
        }
    }
    if (!open.empty() || folder_needs_list) {
        return std::nullopt;
    }
    return std::move(top.children);
}

}  // namespace larkspan::test
