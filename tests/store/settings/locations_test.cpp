/*
 * Checks, on whichever system the tests run, that LOCALAPPDATA decides the browser's data folder,
 * and that make_folders creates missing folders or throws. The first test only computes paths from
 * a made-up environment; the second works on real folders in a temporary one.
 */
#include "store/settings/locations.h"

#include "store/fs/native_file_system.h"
#include "store/fs/whole_paths.h"

#include <gtest/gtest.h>

#include "support/fake_environment.h"
#include "support/temp_dir.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::environment_of;
using test::TempDir;

// Joins with the platform's own separator, as the program must.
fs::path::string_type joined(std::initializer_list<fs::path> parts) {
    fs::path::string_type text;
    for (const auto& part : parts) {
        // No separator goes before the first part, which would otherwise change where the path
        // starts.
        if (!text.empty()) {
            text += fs::path::preferred_separator;
        }
        text += part.native();
    }
    return text;
}

TEST(Locations, ProfileFolderFollowsLocalAppDataOnEverySystem) {
    const fs::path cases[] = {
        fs::temp_directory_path() / "Local",
        fs::temp_directory_path() / u8"Jos\u00e9" / "AppData" / "Local",
        fs::temp_directory_path() / u8"\U0001F600 user",
    };
    for (const auto& local_app_data : cases) {
        SCOPED_TRACE(local_app_data.string());
        // The other variables a system may have must not draw the folder elsewhere.
        const auto environment = environment_of({{"LOCALAPPDATA", local_app_data},
                                                 {"CHROME_CONFIG_HOME", "/srv/chrome"},
                                                 {"XDG_CONFIG_HOME", "/xdg/config"},
                                                 {"HOME", "/home/ann"}});
        // Comparing native text also catches a forward slash on Windows, which path equality would
        // accept.
        EXPECT_EQ(get_chrome_user_data_dir(environment).native(),
                  joined({local_app_data, "Google", "Chrome", "User Data"}));
    }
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
    // An existing folder counts as success, so callers may ask again. A plain file fails both as
    // the target and as a parent of it, and an empty path must throw instead of passing as nothing
    // to do.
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
            EXPECT_NO_THROW(make_folders(native_file_system(), c.folder));
            EXPECT_TRUE(fs::is_directory(c.folder));
        } else {
            EXPECT_THROW(make_folders(native_file_system(), c.folder), fs::filesystem_error);
        }
    }
    // Checked after all cases, so neither the calls that succeeded nor those that were refused may
    // have replaced what stood there.
    EXPECT_TRUE(fs::is_directory(temp / "existing" / "inner")) << "existing content untouched";
    EXPECT_EQ(test::read_file(temp / "plain"), "x");
}

}  // namespace
}  // namespace larkspan::store
