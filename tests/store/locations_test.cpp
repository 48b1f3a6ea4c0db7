#include "store/locations.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/temp_dir.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Joins with the platform's own separator, as the program must.
fs::path::string_type joined(std::initializer_list<fs::path> parts) {
    fs::path::string_type text;
    for (const auto& part : parts) {
        if (!text.empty()) {
            text += fs::path::preferred_separator;
        }
        text += part.native();
    }
    return text;
}

class LocalAppDataGuard {
  public:
    explicit LocalAppDataGuard(const std::optional<fs::path>& value) {
        test::set_environment("LOCALAPPDATA", value ? &*value : nullptr);
    }
    ~LocalAppDataGuard() { test::set_environment("LOCALAPPDATA", nullptr); }
};

TEST(Locations, ProfileFolderFollowsLocalAppData) {
    struct Case {
        const char* what;
        std::optional<fs::path> local_app_data;
    };
    const Case cases[] = {
        {"plain", fs::temp_directory_path() / "Local"},
        {"non-ASCII user name", fs::temp_directory_path() / u8"Jos\u00e9" / "AppData" / "Local"},
        {"emoji beyond U+FFFF", fs::temp_directory_path() / u8"\U0001F600 user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LocalAppDataGuard guard(c.local_app_data);
        EXPECT_EQ(get_chrome_user_data_dir().native(),
                  joined({*c.local_app_data, "Google", "Chrome", "User Data"}));
    }
}

TEST(Locations, UnsetLocalAppDataGivesRelativeProfileFolder) {
    const LocalAppDataGuard guard(std::nullopt);
    const fs::path profile = get_chrome_user_data_dir();
    EXPECT_TRUE(profile.is_relative());
    EXPECT_EQ(profile.native(), joined({"Google", "Chrome", "User Data"}));
}

TEST(Locations, ProgramFilesSitBesideTheExecutable) {
    const fs::path base = get_base_dir();
    ASSERT_TRUE(base.is_absolute());
    bool holds_this_program = false;
    for (const auto& entry : fs::directory_iterator(base)) {
        holds_this_program |= entry.path().stem() == "store_tests";
    }
    EXPECT_TRUE(holds_this_program) << base;
    EXPECT_EQ(get_default_backup_root().native(), joined({base, "Chrome_Backups"}));
    EXPECT_EQ(get_backup_location_file().native(), joined({base, "backup_location.txt"}));
}

TEST(EnsureFolder, CreatesWhatIsMissingAndRefusesWhatIsInTheWay) {
    const TempDir temp;
    test::write_file(temp / "plain", "x");
    fs::create_directories(temp / "existing" / "inner");
    struct Case {
        const char* what;
        fs::path folder;
        bool succeeds;
    };
    const Case cases[] = {
        {"existing folder", temp / "existing", true},
        {"missing parents", temp / "a" / "b" / u8"\u00e9t\u00e9", true},
        {"plain file at the path", temp / "plain", false},
        {"plain file as a parent", temp / "plain" / "below", false},
        {"empty path", fs::path{}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.succeeds) {
            EXPECT_NO_THROW(ensure_folder(c.folder));
            EXPECT_TRUE(fs::is_directory(c.folder));
        } else {
            EXPECT_THROW(ensure_folder(c.folder), fs::filesystem_error);
        }
    }
    EXPECT_TRUE(fs::is_directory(temp / "existing" / "inner")) << "existing content untouched";
    EXPECT_EQ(test::read_file(temp / "plain"), "x");
}

}  // namespace
}  // namespace larkspan::store
