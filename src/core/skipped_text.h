#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "store/tree_copy.h"

// How the jobs name the files a copy left out.
namespace larkspan {

// "1 file", "1,234 files".
std::string files_text(std::size_t count);

// The first 20 files left out, each on a line of its own after a line break, as
// "path: reason"; with `count_rest`, a last line counts the others.
std::string skipped_lines(const std::vector<store::SkippedFile>& skipped, bool count_rest);

}  // namespace larkspan
