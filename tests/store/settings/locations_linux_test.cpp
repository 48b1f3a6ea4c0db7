/*
 * Pins the exact Linux paths worked out from environment variables: the browser's data folder, the
 * setting, the backups, the run log with its companions, the schedule and the systemd units. Each
 * row of a table names some variables and the expected results; the loop builds an environment
 * from them and asks every function under test for its path. The folders named are never created,
 * so the results rest on the variables alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/settings/locations.h"
#include "support/fake_environment.h"

// An installed program on Linux: the browser's own default data folder, and the user's
// XDG folders for the setting and the backups, whatever the executable's folder.
namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::environment_of;

TEST(Locations, LinuxPlacesFollowTheBrowserAndTheXdgRules) {
    // The three results are checked together in each case, so a variable meant for one of them is
    // also shown not to move the others.
    struct Case {
        const char* what;
        test::Variables variables;  // those not named are unset
        std::string data_folder;
        std::string location_file;
        std::string backup_root;
    };
    const fs::path home = "/home/ann";
    // What HOME alone gives. The cases expect these three again whenever a variable is empty, or
    // an XDG one is relative, because both must count as unset.
    const std::string default_chrome = "/home/ann/.config/google-chrome";
    const std::string default_location = "/home/ann/.config/larkspan/backup_location.txt";
    const std::string default_root = "/home/ann/.local/share/larkspan/Chrome_Backups";
    const std::string xdg_location = "/xdg/config/larkspan/backup_location.txt";
    // For the browser's folder the order is LOCALAPPDATA, CHROME_CONFIG_HOME, XDG_CONFIG_HOME,
    // then .config under HOME. The setting looks only at the last two: with
    // CHROME_CONFIG_HOME=/srv/chrome and XDG_CONFIG_HOME=/xdg/config the browser's folder is
    // /srv/chrome/google-chrome, but the setting is under /xdg/config/larkspan. The backups follow
    // XDG_DATA_HOME, then .local/share under HOME. With HOME unset or empty the results are
    // relative, such as .config/google-chrome, with no leading slash and no failure.
    const Case cases[] = {
        {"HOME alone", {{"HOME", home}}, default_chrome, default_location, default_root},
        {"LOCALAPPDATA set: the data folder only",
         {{"LOCALAPPDATA", "/mnt/win/Local"}, {"HOME", home}},
         "/mnt/win/Local/Google/Chrome/User Data",
         default_location,
         default_root},
        {"LOCALAPPDATA empty",
         {{"LOCALAPPDATA", ""}, {"HOME", home}},
         default_chrome,
         default_location,
         default_root},
        {"LOCALAPPDATA comes before CHROME_CONFIG_HOME",
         {{"LOCALAPPDATA", "/mnt/win/Local"},
          {"CHROME_CONFIG_HOME", "/srv/chrome"},
          {"HOME", home}},
         "/mnt/win/Local/Google/Chrome/User Data",
         default_location,
         default_root},
        {"CHROME_CONFIG_HOME set: the browser's folder only",
         {{"CHROME_CONFIG_HOME", "/srv/chrome"},
          {"XDG_CONFIG_HOME", "/xdg/config"},
          {"HOME", home}},
         "/srv/chrome/google-chrome",
         xdg_location,
         default_root},
        {"CHROME_CONFIG_HOME empty",
         {{"CHROME_CONFIG_HOME", ""}, {"XDG_CONFIG_HOME", "/xdg/config"}, {"HOME", home}},
         "/xdg/config/google-chrome",
         xdg_location,
         default_root},
        {"XDG_CONFIG_HOME set",
         {{"XDG_CONFIG_HOME", "/xdg/config"}, {"HOME", home}},
         "/xdg/config/google-chrome",
         xdg_location,
         default_root},
        {"XDG_CONFIG_HOME with a trailing slash",
         {{"XDG_CONFIG_HOME", "/xdg/config/"}, {"HOME", home}},
         "/xdg/config/google-chrome",
         xdg_location,
         default_root},
        {"XDG_CONFIG_HOME empty",
         {{"XDG_CONFIG_HOME", ""}, {"HOME", home}},
         default_chrome,
         default_location,
         default_root},
        {"XDG_CONFIG_HOME relative is ignored",
         {{"XDG_CONFIG_HOME", "xdg/config"}, {"HOME", home}},
         default_chrome,
         default_location,
         default_root},
        {"XDG_DATA_HOME set",
         {{"XDG_DATA_HOME", "/xdg/data"}, {"HOME", home}},
         default_chrome,
         default_location,
         "/xdg/data/larkspan/Chrome_Backups"},
        {"XDG_DATA_HOME empty",
         {{"XDG_DATA_HOME", ""}, {"HOME", home}},
         default_chrome,
         default_location,
         default_root},
        {"XDG_DATA_HOME relative is ignored",
         {{"XDG_DATA_HOME", "xdg/data"}, {"HOME", home}},
         default_chrome,
         default_location,
         default_root},
        {"both XDG folders set, no HOME needed",
         {{"XDG_CONFIG_HOME", "/xdg/config"}, {"XDG_DATA_HOME", "/xdg/data"}},
         "/xdg/config/google-chrome",
         xdg_location,
         "/xdg/data/larkspan/Chrome_Backups"},
        {"HOME unset",
         {},
         ".config/google-chrome",
         ".config/larkspan/backup_location.txt",
         ".local/share/larkspan/Chrome_Backups"},
        {"HOME empty",
         {{"HOME", ""}},
         ".config/google-chrome",
         ".config/larkspan/backup_location.txt",
         ".local/share/larkspan/Chrome_Backups"},
        {"HOME beyond ASCII",
         {{"HOME", fs::path(u8"/home/Jos\u00e9 \U0001F600")}},
         "/home/Jos\u00e9 \U0001F600/.config/google-chrome",
         "/home/Jos\u00e9 \U0001F600/.config/larkspan/backup_location.txt",
         "/home/Jos\u00e9 \U0001F600/.local/share/larkspan/Chrome_Backups"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto environment = environment_of(c.variables);
        // Compared as text, not as paths: path equality treats a doubled slash as a single one, so
        // /xdg/config//google-chrome would pass unnoticed in the trailing slash case.
        EXPECT_EQ(get_chrome_user_data_dir(environment).native(), c.data_folder);
        EXPECT_EQ(get_backup_location_file(environment).native(), c.location_file);
        EXPECT_EQ(get_default_backup_root(environment).native(), c.backup_root);
    }
}

// The log follows XDG_STATE_HOME, while the schedule and the units follow XDG_CONFIG_HOME, each
// with its own default under HOME.
TEST(Locations, LinuxScheduleFilesFollowTheXdgRules) {
    struct Case {
        const char* what;
        test::Variables variables;
        std::string log;  // the warning marker is beside it
        std::string schedule;
        std::string units;
    };
    const fs::path home = "/home/ann";
    // The last case can spoil two variables at once because they feed different results: a
    // relative state folder shows in the log, an empty config folder in the schedule and the
    // units.
    const Case cases[] = {
        {"HOME alone",
         {{"HOME", home}},
         "/home/ann/.local/state/larkspan/larkspan.log",
         "/home/ann/.config/larkspan/schedule.txt",
         "/home/ann/.config/systemd/user"},
        {"XDG folders set",
         {{"XDG_STATE_HOME", "/xdg/state"}, {"XDG_CONFIG_HOME", "/xdg/config"}, {"HOME", home}},
         "/xdg/state/larkspan/larkspan.log",
         "/xdg/config/larkspan/schedule.txt",
         "/xdg/config/systemd/user"},
        {"XDG_STATE_HOME relative is ignored, empty counts as unset",
         {{"XDG_STATE_HOME", "xdg/state"}, {"XDG_CONFIG_HOME", ""}, {"HOME", home}},
         "/home/ann/.local/state/larkspan/larkspan.log",
         "/home/ann/.config/larkspan/schedule.txt",
         "/home/ann/.config/systemd/user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto environment = environment_of(c.variables);
        EXPECT_EQ(get_run_log_file(environment).native(), c.log);
        // Both companions are derived from the log path checked just above, so
        // /xdg/state/larkspan/larkspan.log calls for /xdg/state/larkspan/warned.txt and
        // notices.txt in the same folder.
        EXPECT_EQ(get_warning_marker_file(environment),
                  get_run_log_file(environment).parent_path() / "warned.txt");
        EXPECT_EQ(get_notice_record_file(environment),
                  get_run_log_file(environment).parent_path() / "notices.txt");
        EXPECT_EQ(get_schedule_file(environment).native(), c.schedule);
        // The units go straight under the config folder, as in /xdg/config/systemd/user, and not
        // below larkspan like the schedule, because systemd looks for a user's units there.
        EXPECT_EQ(get_systemd_user_folder(environment).native(), c.units);
    }
}

}  // namespace
}  // namespace larkspan::store
