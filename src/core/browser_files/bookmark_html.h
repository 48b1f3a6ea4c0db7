#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/browser_files/bookmark_tree.h"

// Bookmarks as the Netscape bookmark file every browser imports, in the form the browser
// itself exports (chrome/browser/bookmarks/bookmark_html_writer.cc): UTF-8, lines ended by
// CR LF, four spaces of indent a level. The bookmarks bar is a folder marked
// PERSONAL_TOOLBAR_FOLDER="true"; the other and mobile bookmarks follow it at the top level,
// with no folder of their own, as the browser writes them. No icons: they live in another
// file.
namespace larkspan::browser_files {

std::string bookmarks_html(const BookmarkTree& tree);

// A time the file keeps (microseconds since 1601) as the export writes it: whole seconds
// since 1970, cut toward zero. A missing time, or one before 1970, is 0, which importers
// read as none.
std::int64_t unix_seconds(std::optional<std::int64_t> browser_time);

}  // namespace larkspan::browser_files
