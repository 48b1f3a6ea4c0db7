#include "store/restore/restore_journal.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "store/fs/small_file.h"
#include "store/fs/whole_paths.h"
#include "store/text/path_text.h"
#include "store/tree/remove_tree.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

// The first line of every journal; a journal of another form starts differently. A restore
// of a part writes the second, which earlier versions, which know no parts, take for none
// of theirs (and leave alone, with what it names).
constexpr std::string_view header = "larkspan restore journal 1";
constexpr std::string_view part_header = "larkspan restore journal 2";
// More than any journal holds: a larger file is none.
constexpr std::size_t journal_limit = 4096;

std::string identity_text(const platform::FileIdentity& identity) {
    return std::to_string(identity.volume) + " " + std::to_string(identity.file);
}

bool parse_number(std::string_view text, std::uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::optional<platform::FileIdentity> parse_identity(std::string_view text) {
    const auto space = text.find(' ');
    platform::FileIdentity identity;
    if (space == std::string_view::npos || !parse_number(text.substr(0, space), identity.volume) ||
        !parse_number(text.substr(space + 1), identity.file)) {
        return std::nullopt;
    }
    return identity;
}

// A name as the journal holds it: UTF-8 (WTF-8 on Windows: store/wtf8.h), one name only.
std::optional<std::string> name_text(const fs::path& name) {
    auto text = exact_utf8(name);
    if (!text || text->empty() || *text == "." || *text == ".." ||
        text->find_first_of("/\\\n\r") != std::string::npos) {
        return std::nullopt;
    }
    return text;
}

std::optional<fs::path> name_of(std::string_view text) {
    const fs::path name(std::u8string(text.begin(), text.end()));
    if (!name_text(name)) {
        return std::nullopt;
    }
    return name;
}

// The facts of `text`: each whole line in turn, up to the first that is not one of ours
// (a line cut off by a crash is never whole).
JournalFacts parse(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    JournalFacts facts;
    if (lines.empty() || (lines[0] != header && lines[0] != part_header)) {
        // Cut off before its first line was whole: empty, or a part of that line.
        facts.ours = lines.empty() && (header.starts_with(text) || part_header.starts_with(text));
        return facts;
    }
    facts.ours = true;
    std::size_t first = 1;
    if (lines[0] == part_header) {
        // Written with its first line: without it (cut off), nothing was made yet.
        if (lines.size() < 2 || !lines[1].starts_with("part ")) {
            return facts;
        }
        facts.part = name_of(lines[1].substr(5));
        if (!facts.part) {
            return facts;
        }
        first = 2;
    }
    for (std::size_t i = first; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.starts_with("file ") && facts.part && facts.copy && facts.file_name.empty() &&
            !facts.swap_begun) {
            const auto name = name_of(line.substr(5));
            if (!name) {
                break;
            }
            facts.file_name = *name;
        } else if (line.starts_with("file-made ") && !facts.file_name.empty() && !facts.file &&
                   !facts.swap_begun) {
            facts.file = parse_identity(line.substr(10));
            if (!facts.file) {
                break;
            }
        } else if (line.starts_with("copy ") && !facts.copy) {
            facts.copy = parse_identity(line.substr(5));
            if (!facts.copy) {
                break;
            }
        } else if (line == "swap none" && facts.copy && !facts.swap_begun) {
            facts.swap_begun = true;
        } else if (line.starts_with("swap ") && facts.copy && !facts.swap_begun) {
            facts.previous = parse_identity(line.substr(5));
            if (!facts.previous) {
                break;
            }
            facts.swap_begun = true;
        } else if (line == "done" && facts.swap_begun && !facts.swap_done) {
            facts.swap_done = true;
        } else if (line == "kept" && facts.swap_begun && !facts.kept) {
            facts.kept = true;
        } else {
            break;
        }
    }
    return facts;
}

fs::path without_trailing_separator(const fs::path& path) {
    return path.has_filename() ? path : path.parent_path();
}

}  // namespace

fs::path restore_journal_path(const fs::path& data_folder) {
    const fs::path folder = without_trailing_separator(data_folder);
    return fs::path(folder.native() + fs::path(".larkspan-journal").native());
}

RestoreJournal::RestoreJournal(FileSystem& fs, const fs::path& data_folder, const fs::path& part)
    : fs_(fs), path_(restore_journal_path(data_folder)) {
    std::string first(header);
    if (!part.empty()) {
        const auto name = name_text(part);
        if (!name) {
            throw fs::filesystem_error("cannot name in the restore's journal", part,
                                       std::make_error_code(std::errc::invalid_argument));
        }
        // One write, so that the part is named before anything it concerns is made.
        first = std::string(part_header) + "\npart " + *name;
    }
    const fs::path parent = path_.parent_path();
    auto folder = fs_.open_folder(parent, true);
    if (!folder) {
        throw fs::filesystem_error("cannot open folder", parent, folder.error());
    }
    auto made = fs_.create_file(**folder, path_.filename(), Creation::replace, std::nullopt);
    if (!made) {
        throw fs::filesystem_error("cannot write the restore's journal", path_, made.error());
    }
    file_ = std::move(made->file);
    append(first);
    // Its name too is on the disk before anything it speaks of is made.
    if (const std::error_code error = fs_.flush_entries(parent)) {
        throw fs::filesystem_error("cannot write the restore's journal", path_, error);
    }
}

RestoreJournal::~RestoreJournal() {
    if (file_) {
        fs_.close(*file_);  // everything in it is on the disk already
    }
}

void RestoreJournal::record_copy(const platform::FileIdentity& copy) {
    append("copy " + identity_text(copy));
}

void RestoreJournal::record_file_name(const fs::path& name) {
    const auto text = name_text(name);
    if (!text) {
        throw fs::filesystem_error("cannot name in the restore's journal", name,
                                   std::make_error_code(std::errc::invalid_argument));
    }
    append("file " + *text);
}

void RestoreJournal::record_file(const platform::FileIdentity& file) {
    append("file-made " + identity_text(file));
}

void RestoreJournal::record_swap(const std::optional<platform::FileIdentity>& previous) {
    append(previous ? "swap " + identity_text(*previous) : std::string("swap none"));
}

void RestoreJournal::record_swap_done() {
    append("done");
}

void RestoreJournal::record_kept() {
    append("kept");
}

void RestoreJournal::append(const std::string& line) {
    if (const std::error_code error = write_all(fs_, *file_, line + "\n")) {
        throw fs::filesystem_error("cannot write the restore's journal", path_, error);
    }
    if (const std::error_code error = fs_.flush(*file_, Flush::complete)) {
        throw fs::filesystem_error("cannot write the restore's journal", path_, error);
    }
}

std::optional<JournalFacts> read_restore_journal(FileSystem& fs, const fs::path& data_folder) {
    const fs::path path = restore_journal_path(data_folder);
    if (!something_at(fs, path)) {
        return std::nullopt;
    }
    const auto info = fs.status(path, false);
    if (!info) {
        throw fs::filesystem_error("cannot read the restore's journal", path, info.error());
    }
    if (!info->regular || info->size > journal_limit) {
        return JournalFacts{};  // a folder, a link, a large file: no journal of ours
    }
    const auto text = read_small_file(fs, path, journal_limit);
    if (!text) {
        throw fs::filesystem_error("cannot read the restore's journal", path,
                                   std::make_error_code(std::errc::io_error));
    }
    return parse(*text);
}

void remove_restore_journal(FileSystem& fs, const fs::path& data_folder) noexcept {
    remove_tree(fs, restore_journal_path(data_folder));
}

}  // namespace larkspan::store
