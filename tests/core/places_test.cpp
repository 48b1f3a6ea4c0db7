#include "core/places.h"
#include "store/fs/native_file_system.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(Places, OfThisProgramReadsTheRealEnvironment) {
    const fs::path local_app_data = fs::temp_directory_path() / u8"Jos\u00e9" / "Local";
    test::set_environment("LOCALAPPDATA", &local_app_data);
    const Places places = Places::of_this_program();
    test::set_environment("LOCALAPPDATA", nullptr);
    EXPECT_EQ(places.data_folder, local_app_data / "Google" / "Chrome" / "User Data");
    EXPECT_EQ(places.location_file.filename(), "backup_location.txt");
    EXPECT_EQ(places.default_backup_root.filename(), "Chrome_Backups");
}

TEST(Places, SettingsFolderIsMadeWhenItCanBe) {
    const TempDir temp;
    test::write_file(temp / "plain", "x");
    struct Case {
        const char* what;
        fs::path location_file;
        bool made;
    };
    const Case cases[] = {
        {"missing parents", temp / ".config" / u8"lark\u00e9" / "backup_location.txt", true},
        {"existing folder", temp / "backup_location.txt", true},
        {"plain file in the way", temp / "plain" / "backup_location.txt", false},
        {"no folder at all", "backup_location.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Places places{temp / "chrome", c.location_file, temp / "backups"};
        places.make_settings_folder(store::native_file_system());  // never fails
        EXPECT_EQ(fs::is_directory(c.location_file.parent_path()), c.made);
        EXPECT_FALSE(fs::exists(c.location_file)) << "nothing is saved";
    }
    EXPECT_EQ(test::read_file(temp / "plain"), "x");
    EXPECT_FALSE(fs::exists(temp / "chrome"));
    EXPECT_FALSE(fs::exists(temp / "backups"));
}

}  // namespace
}  // namespace larkspan
