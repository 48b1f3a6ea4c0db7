#pragma once

#include <filesystem>
#include <vector>

#include "core/machine.h"

namespace larkspan::test {

// A machine whose Google Chrome keeps its data folder and the program's files at `chrome`,
// with `others` found beside it: their files named for each in the same folders
// (places_for), and where a browser that is not found would be, a folder of its id beside
// Chrome's. The window's choices in `settings_file`, where given.
Machine machine_of(const Places& chrome, std::vector<FoundBrowser> others = {},
                   std::filesystem::path settings_file = {});

// `browser` found with its data folder at `data_folder`, a native install.
FoundBrowser found_at(const BrowserKind& browser, std::filesystem::path data_folder);

}  // namespace larkspan::test
