#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <vector>

#include "store/backup/manifest.h"
#include "store/backup/manifest_check.h"
#include "store/fault/file_problem.h"
#include "store/fs/file_system.h"
#include "store/tree/tree_copy.h"
#include "store/tree/tree_walk.h"

namespace larkspan::store {

struct CheckOptions {
    // Checked between files and between the pieces of one: once requested, the check
    // throws Stopped (store/fault/stopped.h).
    std::stop_token stop{};
    // How many threads read at once; 0 for as many as the file system takes
    // (worker_count).
    std::size_t threads = 0;
    // After every file read, with the files and bytes read so far (of the manifest's
    // totals); called from one thread at a time, though not always the same one.
    std::function<void(const CopyProgress& progress)> progress{};
};

// Reads every file of the backup at `backup` and holds it and every other entry against
// `manifest`: the files whose content differs, those missing, those the manifest does not
// have, the links to folders it does not name or that lead elsewhere, what is no regular
// file (a symbolic link, a pipe, a device), and what could not be read, by path
// (ManifestCheck). The backup's own files (the manifest, the summary) are none of its
// files. Throws std::filesystem::filesystem_error when the backup folder cannot be read at
// all.
std::vector<FileProblem> check_backup(FileSystem& fs, const std::filesystem::path& backup,
                                      const Manifest& manifest, const CheckOptions& options = {});

// The same without reading any file's content: each entry of the backup that is not a
// regular file or a folder, told to `check`, for a copy that holds the files' content against
// it as it reads them (copy_checked). Throws as check_backup.
void check_entries(FileSystem& fs, const std::filesystem::path& backup, ManifestCheck& check,
                   const CheckOptions& options = {});

}  // namespace larkspan::store
