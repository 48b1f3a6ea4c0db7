// The window's choice of browser and its two settings: what is chosen is worked on (its
// backups, its folder, its words), remembered for the next start, and shapes the jobs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "support/core_fixture.h"
#include "support/test_machine.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Kind = FakeDialogs::Kind;

class WindowBrowsersTest : public CoreTest {
  protected:
    WindowBrowsersTest() {
        make_profile();
        write_file(data_folder / "Default" / "Cache" / "data_0", "cached");
        write_file(edge_data / "Local State", "{}");
        write_file(edge_data / "Default" / "Bookmarks", "edge's");
        write_file(backup_root / "Chrome_2025-01-01_00-00-00" / "Local State", "chrome's");
        others = {found_at(*find_browser("edge"), edge_data)};
        settings_file = program_folder / "settings.txt";
    }

    const fs::path edge_data = local_app_data / "Microsoft" / "Edge" / "User Data";
};

TEST_F(WindowBrowsersTest, TheChosenBrowserIsWorkedOnAndRememberedForTheNextStart) {
    start();
    EXPECT_EQ(view.browsers, (std::vector<std::string>{"Google Chrome", "Microsoft Edge"}));
    EXPECT_EQ(view.chosen_browser, 0u);
    EXPECT_EQ(view.title, "Larkspan - Google Chrome");
    EXPECT_EQ(rows().size(), 1u);

    app->choose_browser(1);
    EXPECT_EQ(view.title, "Larkspan - Microsoft Edge");
    EXPECT_EQ(view.path, (program_folder / "Edge_Backups").string()) << "its own backup folder";
    EXPECT_TRUE(rows().empty()) << "none of Chrome's backups";
    EXPECT_EQ(load_settings(store::native_file_system(), settings_file).browser, "edge");

    click(Button::backup);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(shell.ended_ids(), std::vector<std::string>{"edge"}) << "Edge, not Chrome, ended";
    const auto made = rows();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].rfind("Edge_", 0), 0u) << made[0];
    EXPECT_TRUE(fs::exists(program_folder / "Edge_Backups"));

    click(Button::restore_latest);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Restore complete");
    EXPECT_EQ(read_file(edge_data / "Default" / "Bookmarks"), "edge's");

    stop();
    start();
    EXPECT_EQ(view.chosen_browser, 1u) << "remembered";
    EXPECT_EQ(view.title, "Larkspan - Microsoft Edge");
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(WindowBrowsersTest, TheSettingsShapeTheBackupAndAreRemembered) {
    others.clear();
    start();
    EXPECT_EQ(view.browsers, std::vector<std::string>{"Google Chrome"}) << "no choice to make";
    EXPECT_TRUE(view.leave_out_caches);
    EXPECT_TRUE(view.reopen_browser);
    click(Button::backup);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Backup complete, caches left out");
    EXPECT_EQ(shell.browser_reopens, 1);

    app->set_leave_out_caches(false);
    app->set_reopen_browser(false);
    click(Button::backup);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Backup complete");
    EXPECT_EQ(shell.browser_ends, 2);
    EXPECT_EQ(shell.browser_reopens, 1) << "left closed";

    stop();
    start();
    EXPECT_FALSE(view.leave_out_caches);
    EXPECT_FALSE(view.reopen_browser);
}

TEST_F(WindowBrowsersTest, AChoiceThatCannotBeSavedIsSaidAndHoldsForThisRun) {
    write_file(program_folder / "in the way", "a file");
    settings_file = program_folder / "in the way" / "settings.txt";
    start();
    app->choose_browser(1);
    const auto errors = wait_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Error");
    EXPECT_EQ(errors[0].text.rfind("Could not save the setting.\n\n", 0), 0u) << errors[0].text;
    EXPECT_EQ(view.title, "Larkspan - Microsoft Edge");
    EXPECT_EQ(read_file(program_folder / "in the way"), "a file");
}

TEST_F(WindowBrowsersTest, AChoiceOfARowThatIsNotThereChangesNothing) {
    others.push_back(found_at(*find_browser("brave"), local_app_data / "Brave" / "User Data"));
    start();
    app->choose_browser(2);
    EXPECT_EQ(view.title, "Larkspan - Brave");
    app->choose_browser(7);  // no such row: nothing changes
    EXPECT_EQ(view.title, "Larkspan - Brave");
    EXPECT_EQ(view.chosen_browser, 2u);
}

}  // namespace
}  // namespace larkspan::test
