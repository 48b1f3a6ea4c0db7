#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The small trees the fault sweeps lay out and look at, afresh before and after each run.
namespace larkspan::test {

using Tree = std::map<std::string, std::string>;

// A small profile at `at`: six files in three folders, each with times of its own, one
// read-only, one empty; `tag` sets it apart from another.
void make_sweep_profile(const std::filesystem::path& at, const std::string& tag);

// The tree at `root` as tree_contents.h's exact_tree gives it, or nothing when no folder
// stands there.
Tree tree_or_nothing(const std::filesystem::path& root);

// Removes `folder`, made writable first where a test made parts of it read-only.
void clear(const std::filesystem::path& folder);

// The names the catalogue lists under `root`, sorted.
std::vector<std::string> listed_backups(const std::filesystem::path& root);

}  // namespace larkspan::test
