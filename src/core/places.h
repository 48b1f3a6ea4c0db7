#pragma once

#include <filesystem>

namespace larkspan {

// The places on disk the program starts from. Passed in, so tests can point every one of
// them into a temporary folder.
struct Places {
    std::filesystem::path chrome_dir;           // the browser's data folder
    std::filesystem::path location_file;        // the saved backup root
    std::filesystem::path default_backup_root;  // used when nothing (usable) is saved

    // The places of this program as installed: beside its executable, and under
    // LOCALAPPDATA.
    static Places of_this_program();
};

}  // namespace larkspan
