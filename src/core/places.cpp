#include "core/places.h"

#include "platform/process.h"
#include "store/fs/whole_paths.h"
#include "store/settings/locations.h"

namespace larkspan {

Places Places::of_this_program() {
    const store::EnvironmentReader environment = platform::environment_path;
    return {
        store::get_chrome_user_data_dir(environment), store::get_backup_location_file(environment),
        store::get_default_backup_root(environment),  store::get_run_log_file(environment),
        store::get_schedule_file(environment),        store::get_warning_marker_file(environment),
        store::data_folder_variable(environment)};
}

void Places::make_settings_folder(store::FileSystem& fs) const noexcept {
    try {
        store::make_folders(fs, location_file.parent_path());
    } catch (...) {
        // Saving then fails, and says so.
    }
}

}  // namespace larkspan
