#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The small trees the fault sweeps lay out and look at, afresh before and after each run.
namespace larkspan::test {

using Tree = std::map<std::string, std::string>;

// A small profile at `at`: six files in three folders, each with times of its own, one
// read-only, one empty, and two files in caches a backup leaves out (Default/Cache,
// ShaderCache); `tag` sets it apart from another.
void make_sweep_profile(const std::filesystem::path& at, const std::string& tag);

// Adds to the profile at `at` a sparse file, `Default/Sparse`: data at its start and in
// its middle, holes elsewhere (where the file system keeps holes), so that a copy of it
// makes the calls that keep them.
void add_sparse_file(const std::filesystem::path& at);

// `tree` (as exact_tree gives it, of a sweep profile) without the caches a backup leaves
// out.
Tree without_caches(Tree tree);

// The tree at `root` as tree_contents.h's exact_tree gives it, or nothing when no folder
// stands there.
Tree tree_or_nothing(const std::filesystem::path& root);

// `tree` (as exact_tree gives it) with no write permission on its files, as a completed
// backup of it carries them.
Tree without_write(Tree tree);

// The tree of the backup at `backup` as exact_tree gives it, less its own files (the
// manifest, the summary); a failure
// of the test unless the manifest is whole and every file matches it.
Tree backup_tree(const std::filesystem::path& backup);

// Every file of the backup at `backup` as files_below gives them, less its own files.
std::map<std::string, std::string> backup_files(const std::filesystem::path& backup);

// Removes `folder`, made writable first where a test made parts of it read-only.
void clear(const std::filesystem::path& folder);

// The names the catalogue lists under `root`, sorted.
std::vector<std::string> listed_backups(const std::filesystem::path& root);

}  // namespace larkspan::test
