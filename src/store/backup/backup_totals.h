#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

#include "store/backup/manifest_file.h"
#include "store/fs/file_system.h"

// What the list says of a backup.
namespace larkspan::store {

struct BackupTotals {
    std::uintmax_t files = 0;
    std::uintmax_t bytes = 0;  // what a restore of it brings back
    // Whether the totals come from a whole manifest; otherwise (none, or one that cannot
    // be trusted) they were counted on the disk, as tree_totals counts.
    ManifestState manifest;
    // How many folders of the data folder (its caches) the backup left out, as its
    // manifest's header says; 0 without a whole manifest.
    std::uint64_t left_out = 0;
};

// The totals of the backup at `backup`: from its manifest's header where the manifest is
// whole, reading nothing else; otherwise by a walk of the backup. Nothing when `stop` is
// requested before the walk's end. Never throws for disk trouble.
std::optional<BackupTotals> backup_totals(FileSystem& fs, const std::filesystem::path& backup,
                                          std::stop_token stop = {});

// The bytes of the files of `backup` that have no other name (hard link) anywhere, so no
// other backup shares them: what deleting it frees. Asks the system of every file.
// Nothing when `stop` is requested before the end.
std::optional<std::uintmax_t> unique_bytes(FileSystem& fs, const std::filesystem::path& backup,
                                           std::stop_token stop = {});

// What removing `backups`, one after another in that order, frees in all once each is gone:
// the bytes of the files whose every name (hard link) lies in the backups removed by then.
// One entry per backup. A file with names outside them is never counted; what cannot be
// looked at counts nothing. Nothing when `stop` is requested before the end.
std::optional<std::vector<std::uintmax_t>> freed_in_turn(
    FileSystem& fs, const std::vector<std::filesystem::path>& backups, std::stop_token stop = {});

}  // namespace larkspan::store
