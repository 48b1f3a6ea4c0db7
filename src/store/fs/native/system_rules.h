#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

// What differs between systems beyond their calls: how their own error codes read, and
// when two names are the same. One source file per system. Internal to the fs room.
namespace larkspan::store::native {

// What store/fs/error_kinds.h asks of an error the portable codes do not cover.
enum ErrorKind : unsigned {
    repeats = 1,           // repeats_for_every_file
    destination_only = 2,  // only_a_destination_reports
    gone = 4,              // says_gone
    unsupported = 8,       // says_unsupported
    held = 16,             // says_held
    denied = 32,           // says_denied (and so says_not_writable)
    write_protected = 64,  // says_not_writable
};

// One of this system's error codes and its kinds (a combination of ErrorKind).
struct SystemCode {
    int value;
    unsigned kinds;
};

// The codes of this system's calls that the portable ones do not cover, and the category
// its calls report them in.
struct SystemCodes {
    const std::error_category& category;
    std::span<const SystemCode> codes;
};

const SystemCodes& system_codes();

// Whether another program's open file can make a rename or a removal fail for a while on
// this system (Windows), so that such calls are worth trying again.
bool open_files_block_changes();

// Whether two path components name the same entry on this system (case-insensitively on
// Windows).
bool same_component(const std::filesystem::path& a, const std::filesystem::path& b);

// `name` in one case, as a file system that ignores case compares names: the same for every
// name it takes for this one (store/fs/case_names.h).
std::filesystem::path::string_type case_key(const std::filesystem::path& name);

// Permission bits (FileInfo::bits) by this system's rules (store/fs/permission_bits.h).
std::uint32_t without_write(std::uint32_t bits);
std::uint32_t with_owner_write(std::uint32_t bits);
bool lets_write(std::uint32_t bits);
// The bits of a plain new file: read and write for its owner, read for everyone else.
std::uint32_t plain_file_bits();
// Of `bits`, those a copy may carry.
std::uint32_t carried(std::uint32_t bits);

}  // namespace larkspan::store::native
