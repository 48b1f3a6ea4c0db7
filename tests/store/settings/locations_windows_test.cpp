#include <gtest/gtest.h>

#include "store/settings/locations.h"
#include "support/fake_environment.h"

// A portable program on Windows: its files beside the executable, whatever the
// environment says.
namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::environment_of;

// What a Linux-minded environment would set; none of it may count here.
const test::Variables unix_variables = {{"HOME", "C:\\Users\\ann"},
                                        {"XDG_CONFIG_HOME", "C:\\xdg\\config"},
                                        {"XDG_DATA_HOME", "C:\\xdg\\data"},
                                        {"CHROME_CONFIG_HOME", "C:\\srv\\chrome"}};

TEST(Locations, ProgramFilesSitBesideTheExecutable) {
    const fs::path base = get_base_dir();
    ASSERT_TRUE(base.is_absolute());
    bool holds_this_program = false;
    for (const auto& entry : fs::directory_iterator(base)) {
        holds_this_program |= entry.path().stem() == "store_tests";
    }
    EXPECT_TRUE(holds_this_program) << base;
    const auto environment = environment_of(unix_variables);
    EXPECT_EQ(get_default_backup_root(environment).native(), base.native() + L"\\Chrome_Backups");
    EXPECT_EQ(get_backup_location_file(environment).native(),
              base.native() + L"\\backup_location.txt");
    EXPECT_EQ(get_run_log_file(environment).native(), base.native() + L"\\larkspan.log");
    EXPECT_EQ(get_schedule_file(environment).native(), base.native() + L"\\schedule.txt");
    EXPECT_EQ(get_warning_marker_file(environment).native(), base.native() + L"\\warned.txt");
    EXPECT_EQ(get_notice_record_file(environment).native(), base.native() + L"\\notices.txt");
}

TEST(Locations, NoLocalAppDataGivesRelativeProfileFolder) {
    struct Case {
        const char* what;
        test::Variables variables;
    };
    test::Variables empty_local_app_data = unix_variables;
    empty_local_app_data["LOCALAPPDATA"] = fs::path{};
    const Case cases[] = {
        {"unset", unix_variables},
        {"empty", empty_local_app_data},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path profile = get_chrome_user_data_dir(environment_of(c.variables));
        EXPECT_EQ(profile.native(), L"Google\\Chrome\\User Data");
    }
}

}  // namespace
}  // namespace larkspan::store
