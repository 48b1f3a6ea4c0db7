// The command line's browsers: which one a command works on, each one's backups apart from
// the others', the caches a backup leaves out, and whether the browser is started again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "core/settings.h"
#include "store/fs/native_file_system.h"
#include "store/text/path_text.h"
#include "support/fake_browser.h"
#include "support/fake_console.h"
#include "support/json_reader.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"
#include "support/tree_contents.h"

namespace larkspan::cli {
namespace {

namespace fs = std::filesystem;

class BrowserCommandsTest : public ::testing::Test {
  protected:
    BrowserCommandsTest() {
        test::write_file(chrome_data / "Local State", "chrome");
        test::write_file(edge_data / "Local State", "edge");
        test::write_file(edge_data / "Default" / "Bookmarks", "bookmarks");
        // The one cache file in either data folder: Edge's backups can leave something out,
        // Chrome's have nothing to leave out.
        test::write_file(edge_data / "Default" / "Cache" / "data_0", "cached");
    }

    int run(std::vector<std::string> arguments) {
        console.out_text.clear();
        console.err_text.clear();
        browser.made_for.clear();
        // Built anew for each run, so a change to `others`, `with_chrome` or the settings file
        // takes effect at the next one.
        Machine machine = test::machine_of(places, others, settings_file);
        if (!with_chrome) {
            // Counts on machine_of putting Chrome first; with another order this would drop the
            // wrong browser.
            machine.browsers.erase(machine.browsers.begin());
        }
        return run_command_line(
            arguments, console, machine, test::maker_of(browser),
            [this](const BrowserKind& kind) {
                // Not cleared by run(), so it tells of every run of the test so far. The
                // schedulers made share one state, which outlives them and can be read after the
                // command has returned.
                scheduled_for.emplace_back(kind.id);
                return std::make_unique<test::FakeScheduler>(scheduler);
            },
            store::native_file_system());
    }

    // The ids the browser stand-in was made for, in turn.
    std::vector<std::string> made_for() const {
        std::vector<std::string> ids;
        for (const FoundBrowser& found : browser.made_for) {
            ids.emplace_back(found.browser->id);
        }
        return ids;
    }

    // Must stay ahead of the paths: members are initialised in the order declared, and the paths,
    // `places` and `others` are built from it and from each other.
    test::TempDir temp;
    const fs::path chrome_data = temp / "Local" / "Google" / "Chrome" / "User Data";
    const fs::path edge_data = temp / "Local" / "Microsoft" / "Edge" / "User Data";
    const fs::path program = temp / "Program";
    const Places places{chrome_data,
                        program / "backup_location.txt",
                        program / "Chrome_Backups",
                        program / "larkspan.log",
                        program / "schedule.txt",
                        program / "warned.txt"};
    std::vector<FoundBrowser> others = {test::found_at(*find_browser("edge"), edge_data)};
    bool with_chrome = true;
    const fs::path settings_file = program / "settings.txt";
    test::FakeConsole console;
    test::FakeBrowser browser;
    std::vector<std::string> scheduled_for;
    std::shared_ptr<test::FakeScheduler::State> scheduler =
        std::make_shared<test::FakeScheduler::State>();
};

TEST_F(BrowserCommandsTest, BrowsersListsEachFoundWithItsPlacesAsJson) {
    // Chrome's saved backup place. Edge's must not follow it, as the two backup_folder checks
    // below show.
    test::write_file(places.location_file, store::utf8(temp / "Saved"));
    browser.running_now = true;
    ASSERT_EQ(run({"browsers", "--json"}), 0) << console.err_text;
    const auto parsed = test::parse_json(console.out_text);
    ASSERT_TRUE(parsed) << console.out_text;
    ASSERT_EQ(parsed->array().size(), 2u);
    const auto& chrome = parsed->array()[0];
    EXPECT_EQ(chrome["id"].string(), "chrome");
    EXPECT_EQ(chrome["name"].string(), "Google Chrome");
    EXPECT_EQ(chrome["data_folder"].string(), store::utf8(chrome_data));
    EXPECT_EQ(chrome["backup_folder"].string(), store::utf8(temp / "Saved")) << "the saved place";
    EXPECT_TRUE(chrome["running"].boolean());
    const auto& edge = parsed->array()[1];
    EXPECT_EQ(edge["id"].string(), "edge");
    EXPECT_EQ(edge["name"].string(), "Microsoft Edge");
    EXPECT_EQ(edge["data_folder"].string(), store::utf8(edge_data));
    EXPECT_EQ(edge["backup_folder"].string(), store::utf8(program / "Edge_Backups"))
        << "its own default: nothing saved for it";
    EXPECT_EQ(made_for(), (std::vector<std::string>{"chrome", "edge"}))
        << "each asked whether it runs";

    ASSERT_EQ(run({"browsers"}), 0);
    EXPECT_NE(console.out_text.find("edge  Microsoft Edge (running)"), std::string::npos)
        << console.out_text;
}

TEST_F(BrowserCommandsTest, TheBrowserIsTheOneAskedElseChosenElseChromeElseTheOnlyOne) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        bool with_chrome;
        std::optional<std::string> chosen_in_window;
        int exit_code;
        // With exit code 0 this is the whole id, compared exactly; with 2 it is looked for within
        // the error text, which may say more.
        std::string works_on;  // the browser, or a part of the error
    };
    const Case cases[] = {
        {"asked", {"list", "--browser", "edge"}, true, std::nullopt, 0, "edge"},
        {"chosen in the window", {"list"}, true, "edge", 0, "edge"},
        {"asked over the window", {"list", "--browser=chrome"}, true, "edge", 0, "chrome"},
        {"Chrome, where it is here", {"list"}, true, std::nullopt, 0, "chrome"},
        {"an automatic run without one: Chrome's, as schedules were before",
         {"backup", "--scheduled", "--if-browser-closed"},
         true,
         "edge",
         0,
         "chrome"},
        {"the only one", {"list"}, false, std::nullopt, 0, "edge"},
        {"several, none chosen",
         {"list"},
         false,
         std::nullopt,
         2,
         "several browsers are here: edge (Microsoft Edge), brave (Brave)"},
        {"no such browser",
         {"list", "--browser", "firefox"},
         true,
         std::nullopt,
         2,
         "no browser has the id 'firefox'; the ids are chrome (Google Chrome), chrome-beta"},
        {"a data folder without its kind",
         {"list", "--data-folder", "/x"},
         true,
         std::nullopt,
         2,
         "--data-folder needs --browser"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        with_chrome = c.with_chrome;
        // Put back for each case, or the Brave added for one would still be there in the next.
        others = {test::found_at(*find_browser("edge"), edge_data)};
        // Holds for the "several, none chosen" case alone: the other case without Chrome expects
        // 0, and the other errors have Chrome.
        if (c.exit_code == 2 && !c.with_chrome) {
            others.push_back(test::found_at(*find_browser("brave"), temp / "Brave"));
        }
        // A choice left by the case before would decide this one. Removing a file that is not
        // there is no error, so the first case passes here too.
        fs::remove(settings_file);
        if (c.chosen_in_window) {
            save_settings(store::native_file_system(), settings_file, {c.chosen_in_window});
        }
        EXPECT_EQ(run(c.arguments), c.exit_code) << console.err_text;
        if (c.exit_code == 0) {
            EXPECT_EQ(made_for(), std::vector<std::string>{c.works_on});
        } else {
            EXPECT_NE(console.err_text.find(c.works_on), std::string::npos) << console.err_text;
            EXPECT_TRUE(made_for().empty()) << "nothing done";
        }
    }
}

TEST_F(BrowserCommandsTest, EachBrowserHasItsOwnBackupsCachesLeftOutAndStartsAgain) {
    ASSERT_EQ(run({"backup", "--browser", "edge"}), 0) << console.err_text;
    const auto edge_backups = test::names_in(program / "Edge_Backups");
    ASSERT_EQ(edge_backups.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // name begins with "Edge_".
    EXPECT_EQ(edge_backups[0].rfind("Edge_", 0), 0u);
    // Standard output holds the name and nothing else, fit for a script to read; the progress
    // lines go to the error stream.
    EXPECT_EQ(console.out_text, edge_backups[0] + "\n");
    EXPECT_NE(console.err_text.find("Closing Edge...\n"), std::string::npos) << console.err_text;
    EXPECT_NE(console.err_text.find("Backup complete, caches left out\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(program / "Edge_Backups" / edge_backups[0] / "Default" / "Cache"));
    EXPECT_EQ(browser.ends, 1);
    EXPECT_EQ(browser.reopens, 1) << "started again as it ran";

    ASSERT_EQ(run({"backup", "--browser", "edge", "--with-caches", "--no-reopen"}), 0);
    EXPECT_EQ(browser.ends, 2);
    EXPECT_EQ(browser.reopens, 1) << "left closed";
    const auto both = test::names_in(program / "Edge_Backups");
    ASSERT_EQ(both.size(), 2u);
    // Picks the backup that was not there before, without relying on the order in which names_in
    // gives them.
    const std::string whole = both[0] == edge_backups[0] ? both[1] : both[0];
    EXPECT_TRUE(fs::exists(program / "Edge_Backups" / whole / "Default" / "Cache" / "data_0"));

    // One backup folder for both: each lists its own only.
    ASSERT_EQ(run({"backup", "--backup-root", store::utf8(program / "Edge_Backups")}), 0);
    ASSERT_EQ(
        run({"list", "--browser", "edge", "--backup-root", store::utf8(program / "Edge_Backups")}),
        0);
    EXPECT_EQ(console.out_text.find("Chrome_"), std::string::npos) << console.out_text;
    // The size shows the cache was not copied: "edge" is 4 bytes and "bookmarks" 9, together 13;
    // the 6 of "cached" would make it 19.
    EXPECT_NE(console.out_text.find(edge_backups[0] + " [13.0 B] (caches left out)\n"),
              std::string::npos)
        << console.out_text;
    ASSERT_EQ(run({"list", "--json", "--backup-root", store::utf8(program / "Edge_Backups")}), 0);
    const auto chrome_list = test::parse_json(console.out_text);
    ASSERT_TRUE(chrome_list);
    ASSERT_EQ(chrome_list->array().size(), 1u) << "Chrome's own, none of Edge's";
    EXPECT_EQ(chrome_list->array()[0]["name"].string().rfind("Chrome_", 0), 0u);
    // False though --with-caches was not given: Chrome's data folder has no cache here.
    EXPECT_FALSE(chrome_list->array()[0]["caches_left_out"].boolean());
    ASSERT_EQ(run({"list", "--json", "--browser", "edge"}), 0);
    const auto edge_list = test::parse_json(console.out_text);
    ASSERT_TRUE(edge_list);
    int left_out = 0;
    for (const auto& row : edge_list->array()) {
        // Counted over the rows, so the check does not depend on which of the two backups is
        // listed first.
        left_out += row["caches_left_out"].boolean() ? 1 : 0;
    }
    EXPECT_EQ(left_out, 1);

    // Taken here instead of a fixed number, since the Chrome backup above ran without --no-reopen
    // and may have added to the count.
    const int reopened = browser.reopens;
    ASSERT_EQ(run({"restore", "--browser", "edge", "--latest", "--yes", "--no-reopen"}), 0)
        << console.err_text;
    EXPECT_EQ(browser.reopens, reopened);
    ASSERT_EQ(run({"restore", "--browser", "edge", edge_backups[0], "--yes"}), 0)
        << console.err_text;
    EXPECT_EQ(browser.reopens, reopened + 1);
    EXPECT_NE(console.err_text.find("the browser makes them anew"), std::string::npos);
    // The fixture put a cache there, so its absence shows that restoring replaces the data folder
    // and does not merely copy over it.
    EXPECT_FALSE(fs::exists(edge_data / "Default" / "Cache"));

    ASSERT_EQ(run({"schedule", "daily", "--browser", "edge"}), 0) << console.err_text;
    // One entry for the whole test: the backups, lists and restores before this asked for no
    // scheduler.
    EXPECT_EQ(scheduled_for, std::vector<std::string>{"edge"});
    // The automatic run has to name its browser, since one without a name works on Chrome's. at()
    // throws if there are fewer arguments, where [] would read past the end.
    EXPECT_EQ(scheduler->arguments.at(3), "edge");
    EXPECT_TRUE(fs::exists(program / "schedule-edge.txt")) << "its own record";
    EXPECT_FALSE(fs::exists(program / "schedule.txt"));
}

}  // namespace
}  // namespace larkspan::cli
