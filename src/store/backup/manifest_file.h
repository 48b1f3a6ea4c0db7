#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

#include "store/backup/manifest.h"
#include "store/fs/file_system.h"

// A backup's manifest on the disk: a file at the top of the backup folder, so that it
// moves with the folder, written and flushed before the backup gets its name. A backup
// without one (made by hand, or before manifests) is still a backup, only one that cannot
// be checked.
namespace larkspan::store {

// The manifest's name in a backup folder. A copy of a backup leaves a file of this name at
// its top out, and so does a backup of the data folder.
const std::filesystem::path& manifest_name();

// Whether a backup has a manifest it can be checked against.
struct ManifestState {
    enum class Kind {
        missing,  // none: checked as a backup without one
        damaged,  // there, but not to be trusted (`problem`)
        whole,
    };
    Kind kind = Kind::missing;
    ManifestProblem problem = ManifestProblem::damaged;
    std::error_code error;  // for ManifestProblem::unreadable: why
};

struct ManifestRead {
    ManifestState state;
    std::optional<Manifest> manifest;  // when whole
};

// The manifest of the backup folder at `backup`, whole and checked against its own hash.
// Never throws for what is on the disk.
ManifestRead read_manifest(FileSystem& fs, const std::filesystem::path& backup);

struct HeadRead {
    ManifestState state;
    // When whole:
    ManifestTotals totals;
    std::optional<std::chrono::sys_seconds> made;  // as ManifestHeader::made
    std::uint64_t left_out = 0;                    // as ManifestHeader::left_out
};

// The header of the manifest of `backup`, read from its first lines alone: a manifest whose
// length is not what its header says counts as damaged, its list is not read. Never
// throws for what is on the disk.
HeadRead read_manifest_head(FileSystem& fs, const std::filesystem::path& backup);

// Writes the manifest of `entries` (each path once) of a backup made at `made_at` that left
// out the folders `left_out` and holds the links `links` into the folder at `folder` (a new
// file, without write permission) and
// starts it to the disk: it and its name are there once the file system is next flushed, as a
// copy's flush does (CopyOptions::before_flush). Throws std::filesystem::filesystem_error; then no
// part of it stays.
void write_manifest(FileSystem& fs, const std::filesystem::path& folder,
                    std::span<const ManifestEntry> entries, std::chrono::sys_seconds made_at,
                    std::span<const PathText> left_out = {},
                    std::span<const ManifestLink> links = {});

}  // namespace larkspan::store
