#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace larkspan::test {

// Every file below `root`, by its path from there (with '/'), and its content. On Windows
// `root` may be a long (\\?\) name, as may `folder` for names_in.
std::map<std::string, std::string> files_below(const std::filesystem::path& root);

// Every file and folder below `root`, by its path from there (with '/'): for a file its
// content, modification time and permission bits, for a folder "<folder>". Two trees
// that compare equal are copies to the last bit a copy keeps.
std::map<std::string, std::string> exact_tree(const std::filesystem::path& root);

// The names of the entries of `folder`, sorted, less the records of checks the program keeps
// beside backups in a backup root (store/backup/check_record.h), which records_in names.
std::vector<std::string> names_in(const std::filesystem::path& folder);
// The names of those records in `folder`, sorted.
std::vector<std::string> records_in(const std::filesystem::path& folder);

// How many regular files stand anywhere below `root`.
std::size_t files_in(const std::filesystem::path& root);

// Whether `a` and `b` are one file (hard links to it); false when either cannot be read.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace larkspan::test
