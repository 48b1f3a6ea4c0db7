#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

#include "store/fs/file_system.h"

// What the program learnt of a backup after it was made, kept in a small file beside it in
// the backup root (the backup itself is read-only, and its manifest is what is checked): a
// check of its files against its manifest and how it went, or that its name was never
// confirmed on the disk. A record speaks of the very folder it was written for: one that
// merely takes that name later (another folder, copied in) has none.
namespace larkspan::store {

struct CheckRecord {
    enum class State {
        sound,        // every file matched the manifest at `at`
        damaged,      // a check at `at` found files that do not
        unconfirmed,  // completed at `at`, but the disk did not confirm its name
    };
    State state = State::sound;
    std::chrono::sys_seconds at{};
    bool operator==(const CheckRecord&) const = default;
};

// The record of the backup at `backup`, when one was written for that folder. Never throws:
// a record that cannot be read is none.
std::optional<CheckRecord> read_check_record(FileSystem& fs,
                                             const std::filesystem::path& backup) noexcept;

// Writes the record of the backup at `backup` in place of any, whole or not at all (a new
// file, flushed, renamed over the old one). Throws std::filesystem::filesystem_error or
// Error (Fault::not_a_file) when it cannot.
void write_check_record(FileSystem& fs, const std::filesystem::path& backup,
                        const CheckRecord& record);

// Removes the record of the backup at `backup`. Best effort.
void remove_check_record(FileSystem& fs, const std::filesystem::path& backup) noexcept;

// Whether `name` in a backup root is a record, or one being written; when it is, the name
// of the backup it speaks of comes in `backup_name` (which, for one being written, is none
// that a backup has).
bool is_check_record_name(const std::filesystem::path& name, std::filesystem::path& backup_name);

}  // namespace larkspan::store
