#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/fault/manifest_problem.h"
#include "store/text/path_text.h"
#include "store/tree/content_hash.h"
#include "store/tree/file_record.h"

// What a backup held when it was made: for each file its path, size, modification time,
// true permission bits and content hash, the totals, when the backup was made, and the
// folders of the data folder it left out (the browser's caches). Its text (version 2), a
// header then one line per file:
//
//   larkspan-manifest 2
//   made 2026-11-01T05:30:00Z
//   files 2
//   bytes 5
//   list-bytes 118
//   list-xxh3-128 <32 hex digits: the hash of every byte after the blank line>
//
//   <hash>\t<size>\t<seconds>.<nanoseconds>\t<bits, octal>\t<path>
//
// Paths are relative to the backup, with '/' between names, in UTF-8 on Windows (the
// bytes of the names elsewhere); a backslash, tab, line feed or carriage return in a name
// is written \\, \t, \n or \r. The header comes first so that a list reads it alone. "made"
// is the moment (UTC, to the second) the backup's name was taken at; version 1, written
// before it was recorded, has no such line and reads as before. A reader of version 1
// takes any other line for a header that is not a manifest's, so the line came with a new
// version, which that reader calls newer.
//
// A backup that left folders out says so in version 3: a "left-out N" line after "made",
// and the list begins with N lines "left-out\t<path>", the folders' paths written as the
// files' are, before the files' lines. A backup that left nothing out is written in
// version 2, which every earlier reader of version 2 reads.
//
// A backup that holds links to folders (kept as links: what they lead to is not in it)
// names them in version 4: a "links N" line after the "left-out" line (there in version 4
// whether or not folders were left out), and after the left-out folders' lines N lines
// "link\t<target>\t<path>", the target as the link holds it, written as paths are. A
// backup without links is written in version 2 or 3 as before. A backup whose manifest
// (of any version) does not name a link it holds was changed since it was made.
namespace larkspan::store {

// A file's record (its size, modification time, bits as in the data folder, and hash) and
// where it is.
struct ManifestEntry : FileRecord {
    PathText path;  // within the backup, in the system's form
};

// A link to a folder a backup holds as a link, and where it leads, as written in it.
struct ManifestLink {
    PathText path;  // within the backup, in the system's form
    std::filesystem::path target;
    bool operator==(const ManifestLink&) const = default;
};

struct ManifestTotals {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    bool operator==(const ManifestTotals&) const = default;
};

// The files of a backup, by path: the records a later backup links unchanged files by, and
// a restore gives its files' bits and times by.
class Manifest final : public RecordedFiles {
  public:
    // Makes room for `files` entries. Throws std::length_error past 2^32 - 2, as add does.
    void reserve(std::size_t files);
    // Adds the entry of a file; false (and nothing added) when its path is there already.
    // Throws std::length_error past 2^32 - 2 entries, more than any file could list.
    bool add(ManifestEntry entry);
    // The entry of the file at `path` (within the backup, in the system's form).
    const ManifestEntry* find(const PathText& path) const override;
    // Its position in entries(), for marks kept beside the manifest.
    std::optional<std::size_t> index_of(const PathText& path) const;
    const std::vector<ManifestEntry>& entries() const { return entries_; }
    const ManifestTotals& totals() const { return totals_; }
    // The folders the backup left out, by path within the backup, in the order written.
    void add_left_out(PathText folder) { left_out_.push_back(std::move(folder)); }
    const std::vector<PathText>& left_out() const { return left_out_; }
    // The links to folders the backup holds, in the order written; each path once.
    bool add_link(ManifestLink link);
    const std::vector<ManifestLink>& links() const { return links_; }
    // The link at `path`, or null.
    const ManifestLink* find_link(const PathText& path) const;

  private:
    // Where each path's entry is, without a second copy of the path: open addressing over
    // positions in entries_, with part of each path's hash to pass over most others.
    struct Slot {
        std::uint32_t position = 0;  // in entries_, plus one; 0 when empty
        std::uint32_t hash = 0;
    };
    // The slot that holds `path`, or the empty one where it would go.
    std::size_t slot_of(const PathText& path, std::uint32_t hash) const;
    // Grows the slots, where needed, to hold `entries` at most half full; throws
    // std::length_error past the entries a position can number.
    void make_room(std::size_t entries);

    std::vector<ManifestEntry> entries_;
    std::vector<Slot> slots_;  // a power of two of them, never more than half full
    ManifestTotals totals_;
    std::vector<PathText> left_out_;
    std::vector<ManifestLink> links_;  // few: looked through, not indexed
};

// The entries of the files and links below the folder `folder` (a path within the backup),
// with their paths taken from there: the manifest of that folder alone, as a copy of it is
// checked.
Manifest part_of(const Manifest& manifest, const std::filesystem::path& folder);

// The header of a manifest: the totals, when the backup was made, and how long the whole
// file must be.
struct ManifestHeader {
    ManifestTotals totals;
    // Nothing for version 1, or for a time that does not read as one (the header still
    // does: a backup is not lost over when it was made).
    std::optional<std::chrono::sys_seconds> made;
    std::uint64_t left_out = 0;    // how many folders the backup left out
    std::uint64_t links = 0;       // how many links to folders it holds
    std::size_t header_bytes = 0;  // up to and with the blank line
    std::uint64_t list_bytes = 0;
    ContentHash list_hash;
};

// The text of a manifest of `entries` (each path once) of a backup made at `made` that left
// out the folders `left_out` and holds the links `links`, in its two parts: the header, then
// the list the header speaks of. Version 4 with links, else version 3 when folders were left
// out, else version 2.
struct ManifestText {
    std::string header;
    std::string list;
};
ManifestText manifest_parts(std::span<const ManifestEntry> entries, std::chrono::sys_seconds made,
                            std::span<const PathText> left_out = {},
                            std::span<const ManifestLink> links = {});
// The same as one text: the file.
std::string manifest_text(std::span<const ManifestEntry> entries, std::chrono::sys_seconds made,
                          std::span<const PathText> left_out = {},
                          std::span<const ManifestLink> links = {});

// The header at the start of `text` (which may hold only the start of the file); the
// problem when there is none.
struct HeaderRead {
    std::optional<ManifestHeader> header;
    ManifestProblem problem = ManifestProblem::not_manifest;
};
HeaderRead parse_manifest_header(std::string_view text);

// The manifest whose whole text is `text`; the problem when it does not read as one.
struct ManifestParse {
    std::optional<Manifest> manifest;
    ManifestProblem problem = ManifestProblem::damaged;
};
ManifestParse parse_manifest(std::string_view text);

}  // namespace larkspan::store
