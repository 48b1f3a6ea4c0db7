#include "core/places.h"

#include "platform/process.h"
#include "store/fs/whole_paths.h"
#include "store/settings/locations.h"

namespace larkspan {

namespace fs = std::filesystem;

namespace {

// `file` renamed for `browser`; an empty one stays empty (not kept).
fs::path own(const fs::path& file, const BrowserKind& browser) {
    return file.empty() ? file : file.parent_path() / own_file_name(file.filename(), browser);
}

}  // namespace

Places Places::of_this_program(const BrowserKind& browser, fs::path data_folder) {
    const store::EnvironmentReader environment = platform::environment_path;
    const Places chrome{{},
                        store::get_backup_location_file(environment),
                        store::get_default_backup_root(environment),
                        store::get_run_log_file(environment),
                        store::get_schedule_file(environment),
                        store::get_warning_marker_file(environment),
                        store::data_folder_variable(environment),
                        &google_chrome(),
                        store::get_notice_record_file(environment)};
    return places_for(chrome, browser, std::move(data_folder));
}

Places places_for(const Places& chrome, const BrowserKind& browser, fs::path data_folder) {
    return {std::move(data_folder),
            own(chrome.location_file, browser),
            &browser == &google_chrome()
                ? chrome.default_backup_root
                : chrome.default_backup_root.parent_path() / backup_folder_name(browser),
            own(chrome.run_log, browser),
            own(chrome.schedule_file, browser),
            own(chrome.warning_marker, browser),
            chrome.data_folder_variable,
            &browser,
            own(chrome.notice_record, browser)};
}

void Places::make_settings_folder(store::FileSystem& fs) const noexcept {
    try {
        store::make_folders(fs, location_file.parent_path());
    } catch (...) {
        // Saving then fails, and says so.
    }
}

}  // namespace larkspan
