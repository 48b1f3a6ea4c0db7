#pragma once

#include <chrono>
#include <filesystem>
#include <string>

// Backups laid out by a test that the program takes for its own.
namespace larkspan::test {

// The name of a backup made at `made`: the local time of that moment in the machine's
// time zone now.
std::string backup_name_at(std::chrono::sys_seconds made);

// Backs the folder `data` up under `backup_root` as a backup made at `made`, named by
// backup_name_at and copied as the backup job copies (hashed, read-only, with a manifest
// recording `made`). With `link_from`, the files unchanged there are hard links to it, as
// in a backup after another. Returns its name.
std::string back_up_at(const std::filesystem::path& data, const std::filesystem::path& backup_root,
                       std::chrono::sys_seconds made, const std::filesystem::path& link_from = {});

// Writes the manifest of the backup folder `backup` (made if missing) as this version
// writes it, recording that it was made at `made`, and listing no file: what a list and a
// prune look at is its header.
void write_made_manifest(const std::filesystem::path& backup, std::chrono::sys_seconds made);

// The same as the version before backups recorded when they were made wrote it
// (version 1): the list and a prune read the backup's time from its name.
void write_first_version_manifest(const std::filesystem::path& backup);

}  // namespace larkspan::test
