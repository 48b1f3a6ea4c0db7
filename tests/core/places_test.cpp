#include "core/places.h"
#include "store/fs/native_file_system.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(Places, ChromeKeepsItsNamesAndEachOtherBrowserHasItsOwn) {
    struct Case {
        const char* id;
        const char* location_file;
        const char* default_root;
        const char* run_log;
        const char* schedule_file;
        const char* warning_marker;
        const char* notice_record;
    };
    const Case cases[] = {
        {"chrome", "backup_location.txt", "Chrome_Backups", "larkspan.log", "schedule.txt",
         "warned.txt", "notices.txt"},
        {"chrome-beta", "backup_location-chrome-beta.txt", "Chrome-Beta_Backups",
         "larkspan-chrome-beta.log", "schedule-chrome-beta.txt", "warned-chrome-beta.txt",
         "notices-chrome-beta.txt"},
        {"edge", "backup_location-edge.txt", "Edge_Backups", "larkspan-edge.log",
         "schedule-edge.txt", "warned-edge.txt", "notices-edge.txt"},
    };
    const fs::path data = fs::temp_directory_path() / u8"Jos\u00e9" / "User Data";
    const Places chrome = Places::of_this_program(google_chrome(), data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const BrowserKind& browser = *find_browser(c.id);
        const Places places = Places::of_this_program(browser, data);
        EXPECT_EQ(places.browser, &browser);
        EXPECT_EQ(places.data_folder, data);
        EXPECT_EQ(places.location_file, chrome.location_file.parent_path() / c.location_file);
        EXPECT_EQ(places.default_backup_root,
                  chrome.default_backup_root.parent_path() / c.default_root);
        EXPECT_EQ(places.run_log, chrome.run_log.parent_path() / c.run_log);
        EXPECT_EQ(places.schedule_file, chrome.schedule_file.parent_path() / c.schedule_file);
        EXPECT_EQ(places.warning_marker, chrome.warning_marker.parent_path() / c.warning_marker);
        EXPECT_EQ(places.notice_record, chrome.notice_record.parent_path() / c.notice_record);
    }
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
