/*
 * Keeps the outcome of a backup's check in a small text file next to the backup's folder. The text
 * is a fixed header, a line with the folder's identity, and a line with a state word and a UTC
 * moment. Writing and reading build the first two from the same constant and function, so a record
 * counts only if they match exactly; a mismatch or failure in reading means no record.
 */
#include "store/backup/check_record.h"

#include <charconv>
#include <string>
#include <string_view>

#include "store/fs/small_file.h"
#include "store/text/utc_text.h"
#include "store/tree/remove_tree.h"

namespace larkspan::store {

namespace fs = std::filesystem;

namespace {

const fs::path::string_type record_prefix = fs::path(".larkspan-record-").native();
constexpr std::string_view header = "larkspan record 1\n";
constexpr std::size_t record_limit = 512;

// The backup at root/x has its record at root/.larkspan-record-x. The path must not end in a
// separator: its filename would then be empty and the record would land inside the backup.
fs::path record_path(const fs::path& backup) {
    return backup.parent_path() / fs::path(record_prefix + backup.filename().native());
}

// The closing newline matters to the prefix comparison in read_check_record: without it, file
// number 23 would also match a record written for 234.
std::string identity_line(const platform::FileIdentity& identity) {
    return "folder " + std::to_string(identity.volume) + " " + std::to_string(identity.file) + "\n";
}

// Used for writing and for parsing, so a word changed here makes records already on the disk
// unreadable.
constexpr std::string_view state_word(CheckRecord::State state) {
    switch (state) {
        case CheckRecord::State::sound:
            return "sound";
        case CheckRecord::State::damaged:
            return "damaged";
        case CheckRecord::State::unconfirmed:
            return "unconfirmed";
    }
    return "damaged";
}

std::optional<CheckRecord> parse(std::string_view text) {
    const auto space = text.find(' ');
    if (space == std::string_view::npos || !text.ends_with('\n')) {
        return std::nullopt;
    }
    CheckRecord record;
    const std::string_view word = text.substr(0, space);
    bool known = false;
    for (const auto state : {CheckRecord::State::sound, CheckRecord::State::damaged,
                             CheckRecord::State::unconfirmed}) {
        if (word == state_word(state)) {
            record.state = state;
            known = true;
        }
    }
    // Drops the space and the final newline: in a text of 8 characters with the space at 5, one
    // character is left, from 6. The newline comes after the space, so the subtraction cannot go
    // below 0.
    const auto moment =
        parse_utc_text(std::string(text.substr(space + 1, text.size() - space - 2)));
    if (!known || !moment) {
        return std::nullopt;
    }
    record.at = std::chrono::floor<std::chrono::seconds>(*moment);
    return record;
}

}  // namespace

std::optional<CheckRecord> read_check_record(FileSystem& fs, const fs::path& backup) noexcept {
    try {
        const auto text = read_small_file(fs, record_path(backup), record_limit);
        if (!text || !text->starts_with(header)) {
            return std::nullopt;
        }
        // Asked of the folder now at that path, to compare with the one the record names.
        const auto identity = fs.identity(backup, false);
        if (!identity) {
            return std::nullopt;
        }
        const std::string folder = identity_line(*identity);
        const std::string_view rest = std::string_view(*text).substr(header.size());
        if (!rest.starts_with(folder)) {
            return std::nullopt;  // written for another folder of that name
        }
        return parse(rest.substr(folder.size()));
    } catch (...) {
        // The function is noexcept, so an exception let out, even a failed allocation, would end
        // the program.
        return std::nullopt;
    }
}

void write_check_record(FileSystem& fs, const fs::path& backup, const CheckRecord& record) {
    const auto identity = fs.identity(backup, false);
    if (!identity) {
        throw fs::filesystem_error("cannot read", backup, identity.error());
    }
    const std::string text = std::string(header) + identity_line(*identity) +
                             std::string(state_word(record.state)) + " " + utc_text(record.at) +
                             "\n";
    replace_file_content(fs, record_path(backup), text);
}

// Needs only the path, not the folder's identity, so it also works once the backup itself is gone.
void remove_check_record(FileSystem& fs, const fs::path& backup) noexcept {
    // What stays is removed by the next tidying of the root, as a record of no backup.
    remove_tree(fs, record_path(backup));
}

bool is_check_record_name(const fs::path& name, fs::path& backup_name) {
    if (!name.native().starts_with(record_prefix)) {
        return false;
    }
    // Set only when the prefix matches; a name that is the prefix alone gives an empty path.
    backup_name = fs::path(name.native().substr(record_prefix.size()));
    return true;
}

}  // namespace larkspan::store
