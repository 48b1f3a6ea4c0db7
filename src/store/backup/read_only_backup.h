#pragma once

#include <filesystem>
#include <span>

#include "store/backup/catalogue.h"
#include "store/backup/manifest_file.h"
#include "store/fs/file_system.h"
#include "store/text/path_text.h"

// Backups that cannot be changed by accident. Backups share their unchanged files through
// hard links, so a write into one would change every backup that shares the file: a
// completed backup carries no write permission on its files and folders (the read-only
// attribute on Windows). The true bits of each file are kept in its manifest.
namespace larkspan::store {

// Takes the write permission from the folder `top` and from each of `folders` (paths
// within it): the folders of a copy, which its maker knows without listing it again. Its
// files are made read-only as they are written (CopyOptions::read_only). Throws
// std::filesystem::filesystem_error when a folder cannot be read or changed.
void make_folders_read_only(FileSystem& fs, const std::filesystem::path& top,
                            std::span<const PathText> folders);

// Whether the folder at `path` carries the marks of a completed backup of the program: no
// write permission on the folder itself, or, for one `named` as the program names its
// backups, none on any of the files at its top (one at least). A data folder, or a copy of
// one made by hand, has files the browser writes to.
bool shows_made_read_only(FileSystem& fs, const std::filesystem::path& path, bool named);

// The manifest of `backup` as a restore and a check take it (read_manifest): where none is
// there though the backup shows it was made by the program, it is one that cannot be
// trusted (ManifestProblem::missing), never a backup from before manifests.
ManifestRead read_backup_manifest(FileSystem& fs, const Backup& backup);

}  // namespace larkspan::store
