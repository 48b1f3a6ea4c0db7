#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>

#include "store/backup/catalogue.h"
#include "store/backup/check_record.h"
#include "store/fs/file_system.h"

// Which earlier backup a new backup may share its unchanged files with. A file damaged
// inside a backup with its size and time kept looks unchanged, and a link to it would put
// the damage into the new backup too: so the newest backup is read against its manifest
// before a backup links to it, unless a check within `interval` vouches for it.
//
// A check is recorded beside the backup it read (store/backup/check_record.h) while that
// backup is the newest. Every backup made after it links, directly or through the backups
// between, only to files that check read, or to files copied from the data folder since; so
// the newest record found going back from the newest backup vouches for the newest one as
// of its moment, as long as every backup above it was made after that moment. A record of
// damage, or of a backup whose name was not confirmed on the disk, means the backup after
// it copied every file anew: it vouches from its moment too, unless it is the newest
// backup's own, which is then not linked to at all.
namespace larkspan::store {

struct LinkSource {
    enum class Use {
        link,         // link to `newest` as it is
        check_first,  // read `newest` against its manifest first; link only if it matches
        refused,      // `newest` is damaged, or was not confirmed on the disk (`record`)
    };
    // The newest backup the program made (newest_made_backup); nothing when there is none.
    std::optional<Backup> newest;
    Use use = Use::check_first;
    // The record of `newest` that refuses it.
    std::optional<CheckRecord> record;
};

// The backup of `word` under `backup_root` a backup made at `now` links to, and how, with
// checks due after `interval`. A record from later than `now` (a clock put back) vouches for
// nothing. Never throws: a root that cannot be listed has no backup to link to. What is
// (or holds) `data_folder` is no backup (list_backups).
LinkSource link_source(FileSystem& fs, const std::filesystem::path& backup_root,
                       std::string_view word, std::chrono::sys_seconds now,
                       std::chrono::seconds interval,
                       const std::filesystem::path& data_folder = {});

}  // namespace larkspan::store
