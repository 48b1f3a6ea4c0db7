#pragma once

#include <filesystem>

namespace larkspan {

// The places on disk the program starts from. Passed in, so tests can point every one of
// them into a temporary folder.
struct Places {
    std::filesystem::path chrome_dir;           // the browser's data folder
    std::filesystem::path location_file;        // the saved backup root
    std::filesystem::path default_backup_root;  // used when nothing (usable) is saved

    // The places of this program as installed, from the real environment: on Windows
    // beside its executable and under LOCALAPPDATA, on Linux in the user's XDG folders
    // (store/locations.h tells which).
    static Places of_this_program();

    // Makes the folder that holds location_file, and its parents, so that a location the
    // user picks can be saved even on a first run in a fresh home. Never fails: when the
    // folder cannot be made, saving fails quietly later, as any failed save does.
    void make_settings_folder() const noexcept;
};

}  // namespace larkspan
