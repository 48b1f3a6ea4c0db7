#pragma once

#include <filesystem>

#include "core/browser_kinds.h"
#include "store/fs/file_system.h"
#include "store/settings/locations.h"

namespace larkspan {

// The places on disk the program starts from, for one browser. Passed in, so tests can
// point every one of them into a temporary folder.
struct Places {
    std::filesystem::path data_folder;          // the browser's data folder
    std::filesystem::path location_file;        // the saved backup root
    std::filesystem::path default_backup_root;  // used when nothing (usable) is saved
    // Automatic backups: the log of their runs, what they were turned on with, and which
    // failed run the window warned about already. Empty: none are kept (a test's places).
    std::filesystem::path run_log = {};
    std::filesystem::path schedule_file = {};
    std::filesystem::path warning_marker = {};
    // The environment variable data_folder's place comes from, and its value, to say why a
    // place that is no full path is refused; empty where it is not known (a test's places).
    store::PlaceVariable data_folder_variable = {};
    // The browser whose data folder it is: its backups carry its word, the texts its name.
    const BrowserKind* browser = &google_chrome();
    // What the automatic runs asked of the user and told (core/due_notice.h). Empty: none
    // is kept.
    std::filesystem::path notice_record = {};

    // The places of this program as installed, for `browser` with its data folder at
    // `data_folder`, from the real environment: on Windows beside its executable and under
    // LOCALAPPDATA, on Linux in the user's XDG folders (store/settings/locations.h tells which).
    // Google Chrome keeps the names it always had; every other browser has its own
    // (own_file_name, backup_folder_name).
    static Places of_this_program(const BrowserKind& browser, std::filesystem::path data_folder);

    // Makes the folder that holds location_file, and its parents, so that a location the
    // user picks can be saved even on a first run in a fresh home. Never fails: when the
    // folder cannot be made, saving fails later, and says so.
    void make_settings_folder(store::FileSystem& fs) const noexcept;
};

// `places` of Google Chrome made those of `browser` at `data_folder`: each of the program's
// files named for that browser in the same folder (own_file_name), and its default backup
// root named for it beside Chrome's (Chrome's own stays as it is).
Places places_for(const Places& chrome, const BrowserKind& browser,
                  std::filesystem::path data_folder);

}  // namespace larkspan
