#include "store/locations.h"

#include "platform/environment.h"
#include "platform/executable_path.h"
#include "store/native_fs.h"

namespace larkspan::store {

namespace fs = std::filesystem;

fs::path get_base_dir() {
    return platform::executable_path().parent_path();
}

fs::path get_chrome_user_data_dir() {
    const fs::path local_app_data = platform::environment_path("LOCALAPPDATA").value_or(fs::path{});
    return local_app_data / "Google" / "Chrome" / "User Data";
}

fs::path get_default_backup_root() {
    return get_base_dir() / "Chrome_Backups";
}

fs::path get_backup_location_file() {
    return get_base_dir() / "backup_location.txt";
}

void ensure_folder(const fs::path& folder) {
    native::make_folders(folder);
}

}  // namespace larkspan::store
