#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace larkspan::test {

// Every file below `root`, by its path from there (with '/'), and its content.
std::map<std::string, std::string> files_below(const std::filesystem::path& root);

// The names of the entries of `folder`, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder);

}  // namespace larkspan::test
