#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace larkspan::store {

// A path kept as text, in the system's form: however deep a tree, extending one is a copy,
// never a parse.
using PathText = std::filesystem::path::string_type;

// Joins a name to a path in text.
PathText join_text(const PathText& folder, const std::filesystem::path& name);

// A path as UTF-8, for texts shown to the user; never fails. A name no UTF-8 can hold
// shows as near as it can: on Windows, a lone surrogate as U+FFFD; elsewhere, the name's
// bytes as they are. Byte order of the result is code-point order, which the list's sorting
// relies on.
std::string utf8(const std::filesystem::path& path);

// A path as UTF-8 that reads back as the same path; nothing when its name cannot be
// written so (a lone surrogate on Windows, bytes that are not UTF-8 elsewhere).
std::optional<std::string> exact_utf8(const std::filesystem::path& path);

// The path UTF-8 `text` names (a profile's folder as the browser's files name it, say).
std::filesystem::path path_from_utf8(const std::string& text);

// A path as UTF-8 for a message box: in full up to a readable length; longer, its start
// and its end with "..." between, cut between characters.
std::string display_path(const std::filesystem::path& path, std::size_t limit = 240);

// The same for any UTF-8 text.
std::string shortened(const std::string& text, std::size_t limit = 240);

}  // namespace larkspan::store
