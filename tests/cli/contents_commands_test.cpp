// What a backup holds, one profile restored, and bookmarks exported and compared, as a
// person types them: `show`, `restore --profile`, `bookmarks`, `bookmarks diff`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "store/fs/native_file_system.h"
#include "store/text/path_text.h"
#include "support/browser_data.h"
#include "support/fake_browser.h"
#include "support/fake_console.h"
#include "support/json_reader.h"
#include "support/netscape_bookmarks.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"
#include "support/tree_contents.h"

namespace larkspan::cli {
namespace {

namespace fs = std::filesystem;
using test::FakeConsole;
using test::TestProfile;

// Each test's data folder starts with key_here. Writing key_elsewhere or no key into Local State
// later changes only today's side, so a backup already made can be compared with a matching key, a
// different one or none.
constexpr const char* key_here = "RFBBUEkBAAAAa2V5IGhlcmU=";
constexpr const char* key_elsewhere = "RFBBUEkBAAAAa2V5IGVsc2V3aGVyZQ==";

// Each test gets a fresh data folder written from profiles and a location file that names root, so
// the commands need no folder options. A typical test backs up, changes the data folder and then
// runs the command under test against the earlier backup.
class ContentsCommandsTest : public ::testing::Test {
  protected:
    // The body runs after the member initialisers further down, so data, places and profiles are
    // ready to use here.
    ContentsCommandsTest() {
        test::write_browser_data(data, profiles, key_here);
        fs::create_directories(places.location_file.parent_path());
        test::write_file(places.location_file, store::utf8(root));
    }

    // Both output texts are emptied first, so an assertion sees the last command only. The
    // terminal flag and the answers are not reset: a test that sets console.terminal keeps it for
    // its later runs. The scheduler factory returns a null pointer, while files go through the
    // native file system.
    int run(std::vector<std::string> arguments) {
        console.out_text.clear();
        console.err_text.clear();
        return run_command_line(
            arguments, console, test::machine_of(places), test::maker_of(browser),
            [](const BrowserKind&) { return std::unique_ptr<Scheduler>(); },
            store::native_file_system());
    }

    // Backs the data folder up; the new backup's name.
    std::string back_up() {
        // EXPECT is used because an ASSERT cannot return from a function that gives back a string.
        // On success the first line of the output is the backup's name; with no line break at all,
        // find gives npos and substr returns the whole text.
        EXPECT_EQ(run({"backup", "--quiet"}), 0) << console.err_text;
        return console.out_text.substr(0, console.out_text.find('\n'));
    }

    // The tests count on these values: Default has three bookmarks in three folders and three
    // extensions, and Profile 1 has no account. The &, < and > in the first bookmark check the
    // escaping in the HTML export. The list is not const because the diff test changes Default's
    // bookmarks.
    std::vector<TestProfile> profiles = {
        {"Default",
         "Ada",
         "ada@example.com",
         {{"Bookmarks bar", "News & <Views>", "https://example.org/news?a=1&b=2"},
          {"Bookmarks bar/Work", "Tracker", "https://example.com/tracker"},
          {"Other bookmarks", "Recipes", "https://example.net/recipes"}},
         3},
        {"Profile 1", "Work", "", {{"Bookmarks bar", "Wiki", "https://wiki.example/"}}, 0, true},
    };
    // Must stay declared before data, root and places, whose initialisers build their paths from
    // it in declaration order.
    test::TempDir temp;
    const fs::path data = temp / "Local" / "Google" / "Chrome" / "User Data";
    const fs::path root = temp / "Backups";
    const Places places{data, temp / "Program" / "backup_location.txt",
                        temp / "Program" / "Chrome_Backups"};
    FakeConsole console;
    test::FakeBrowser browser;
};

// The same backup is shown three times while only the key in today's Local State changes, which
// moves the answer from yes to no to unknown.
TEST_F(ContentsCommandsTest, ShowSaysWhatABackupHoldsAndWhetherItsPasswordsOpenHere) {
    const std::string name = back_up();
    ASSERT_EQ(run({"show", name}), 0) << console.err_text;
    const std::string lines = console.out_text.substr(console.out_text.find('\n') + 1);
    EXPECT_EQ(lines,
              "2 profiles:\n"
              "  Default    Ada (ada@example.com)  3 bookmarks, 3 extensions\n"
              "  Profile 1  Work                   1 bookmark, 0 extensions\n"
              "Chrome 156.0.8078.159, last closed by a crash\n"
              "Passwords and cookies: will open here\n");

    // Only the data folder's file is rewritten. The backup still holds key_here, so the answer has
    // to come from comparing the two at the time of the command.
    test::write_file(data / "Local State", test::local_state_json(profiles, key_elsewhere));
    ASSERT_EQ(run({"show", name, "--json"}), 0) << console.err_text;
    const auto shown = test::parse_json(console.out_text);
    ASSERT_TRUE(shown) << console.out_text;
    EXPECT_EQ((*shown)["name"].string(), name);
    const auto& listed = (*shown)["profiles"].array();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["folder"].string(), "Default");
    EXPECT_EQ(listed[0]["name"].string(), "Ada");
    EXPECT_EQ(listed[0]["account"].string(), "ada@example.com");
    EXPECT_EQ(listed[0]["bookmarks"].number(), 3);
    EXPECT_EQ(listed[0]["extensions"].number(), 3);
    // An account that is empty in the profile is null in the JSON, not an empty string.
    EXPECT_TRUE(listed[1]["account"].is_null());
    EXPECT_FALSE((*shown)["clean_exit"].boolean());
    EXPECT_EQ((*shown)["browser_version"].string(), "156.0.8078.159");
    EXPECT_FALSE((*shown)["key_matches"].boolean()) << "made with another key";

    test::write_file(data / "Local State", test::local_state_json(profiles, ""));
    // Unknown is a third answer: key_matches is null here and not false, and the plain text below
    // says "cannot tell".
    ASSERT_EQ(run({"show", "--latest", "--json"}), 0);
    EXPECT_TRUE((*test::parse_json(console.out_text))["key_matches"].is_null())
        << "no key today: no answer";
    ASSERT_EQ(run({"show", "--latest"}), 0);
    EXPECT_NE(console.out_text.find("Passwords and cookies: cannot tell"), std::string::npos);

    EXPECT_EQ(run({"show", "Chrome_1999-01-01_00-00-00"}), 2) << "no such backup";
}

TEST_F(ContentsCommandsTest, RestoringOneProfileAsksWithTheKeyWarningAndLeavesTheRest) {
    const std::string name = back_up();
    // Local State now lists Default alone and carries the other key. This has to come after the
    // backup, which needs both profiles and key_here.
    test::write_browser_data(data, {profiles[0]}, key_elsewhere);
    // A file with today's text marks Default, so a restore that touched more than Profile 1 would
    // show.
    test::write_file(data / "Default" / "History", "history of today");
    fs::remove_all(data / "Profile 1");
    // Taken after all the preparation, so any later difference comes from the restore command
    // itself.
    const auto before = test::files_below(data);

    // On a terminal it asks, naming the profile and saying the passwords will not open.
    console.terminal = true;
    console.answers = {"n"};
    EXPECT_EQ(run({"restore", name, "--profile", "Profile 1"}), 2);
    EXPECT_NE(console.err_text.find("Restore the profile folder \"Profile 1\" of " + name),
              std::string::npos)
        << console.err_text;
    EXPECT_NE(console.err_text.find("Passwords and cookies in this backup were saved on another "
                                    "account or machine and will not open here."),
              std::string::npos)
        << console.err_text;
    EXPECT_EQ(test::files_below(data), before) << "no: nothing changed";

    // The terminal flag is still set from above, so the same command asks again and this time goes
    // ahead.
    console.answers = {"y"};
    ASSERT_EQ(run({"restore", name, "--profile", "Profile 1"}), 0) << console.err_text;
    // Standard output carries the name alone, for use in scripts; the question and the report go
    // to the error text.
    EXPECT_EQ(console.out_text, name + "\n");
    EXPECT_NE(console.err_text.find("Restore complete: Profile 1"), std::string::npos)
        << console.err_text;
    EXPECT_EQ(test::files_below(data / "Profile 1"), test::files_below(root / name / "Profile 1"));
    EXPECT_EQ(test::read_file(data / "Default" / "History"), "history of today")
        << "the other profile as it was";
    // Local State was rewritten without Profile 1 above, so finding it here means the restore
    // added the entry as well as copying the folder.
    EXPECT_NE(test::read_file(data / "Local State").find("\"Profile 1\""), std::string::npos)
        << "listed in Local State";

    // With --yes there is no question to decline, so exit code 2 comes from the unknown folder
    // name.
    EXPECT_EQ(run({"restore", name, "--profile", "Profile 9", "--yes"}), 2) << "no such profile";
    EXPECT_NE(console.err_text.find("There is no profile folder \"Profile 9\""), std::string::npos)
        << console.err_text;
}

TEST_F(ContentsCommandsTest, BookmarksExportAsTheFileBrowsersImportAndNeverOverwriteUnasked) {
    const std::string name = back_up();
    const fs::path file = temp / "bookmarks.html";
    // Without --profile the export takes Default, hence the 3 bookmarks in the message below.
    ASSERT_EQ(run({"bookmarks", name, "--html", store::utf8(file)}), 0) << console.err_text;
    EXPECT_EQ(console.err_text, "Exported 3 bookmarks to " + store::utf8(file) +
                                    ". Import the file with the browser's Import bookmarks, "
                                    "which adds and never removes.\n");
    const auto entries = test::parse_netscape_bookmarks(test::read_file(file));
    ASSERT_TRUE(entries) << test::read_file(file);
    // The bookmarks bar as a folder of its own, the other bookmarks after it at the top.
    ASSERT_EQ(entries->size(), 2u);
    const test::NetscapeEntry& bar = (*entries)[0];
    EXPECT_TRUE(bar.toolbar);
    ASSERT_EQ(bar.children.size(), 2u);
    // Reading the title and the address back unchanged shows that the special characters were
    // escaped on writing and are not doubled or lost.
    EXPECT_EQ(bar.children[0].title, "News & <Views>");
    EXPECT_EQ(bar.children[0].href, "https://example.org/news?a=1&b=2");
    EXPECT_EQ(bar.children[1].title, "Work");
    ASSERT_EQ(bar.children[1].children.size(), 1u);
    EXPECT_EQ(bar.children[1].children[0].href, "https://example.com/tracker");
    EXPECT_EQ((*entries)[1].href, "https://example.net/recipes");

    // Another profile's, into a file that is there: refused unless a person says yes.
    const std::string earlier = test::read_file(file);
    // The console is not a terminal yet, so the question cannot be put and the command ends with
    // 2, leaving the file as it was.
    EXPECT_EQ(run({"bookmarks", name, "--profile", "Profile 1", "--html", store::utf8(file)}), 2);
    EXPECT_NE(console.err_text.find("Not exported: no one can answer here"), std::string::npos);
    EXPECT_EQ(test::read_file(file), earlier);
    console.terminal = true;
    console.answers = {"y"};
    ASSERT_EQ(run({"bookmarks", name, "--profile", "Profile 1", "--html", store::utf8(file)}), 0);
    EXPECT_NE(console.err_text.find("Replace " + store::utf8(file) + "? [y/N]"), std::string::npos);
    EXPECT_NE(test::read_file(file).find("https://wiki.example/"), std::string::npos);
    EXPECT_EQ(test::names_in(temp.path()),
              (std::vector<std::string>{"Backups", "Local", "Program", "bookmarks.html"}))
        << "no file left half written beside it";

    // The JSON is cut off in the middle. back_up expects exit code 0, so a backup copies such a
    // file without complaint, and only the export, which has to read it, fails.
    test::write_file(data / "Profile 1" / "Bookmarks", "{\"roots\": ");
    const std::string broken = back_up();
    EXPECT_EQ(run({"bookmarks", broken, "--profile", "Profile 1", "--html",
                   store::utf8(temp / "broken.html")}),
              1);
    EXPECT_NE(console.err_text.find("cannot be read as the browser writes it"), std::string::npos)
        << console.err_text;
    // The failure must come before the target file is made, or an empty or partial export would be
    // left behind.
    EXPECT_FALSE(fs::exists(temp / "broken.html"));
}

TEST_F(ContentsCommandsTest, BookmarksDiffSaysWhatWasAddedRemovedAndMovedSinceABackup) {
    const std::string name = back_up();
    // Since: Recipes deleted, Tracker moved out of Work, Cinema added in a new folder.
    profiles[0].bookmarks = {
        {"Bookmarks bar", "News & <Views>", "https://example.org/news?a=1&b=2"},
        {"Other bookmarks", "Tracker", "https://example.com/tracker"},
        {"Bookmarks bar/Evenings", "Cinema", "https://cinema.example/"}};
    // Only Default is rewritten; Profile 1 stays as backed up, which the last comparison in this
    // test relies on.
    test::write_profile(data, profiles[0]);
    ASSERT_EQ(run({"bookmarks", "diff", name}), 0) << console.err_text;
    // Tracker has the same title and address on both sides and only its folder differs, so it
    // counts as one move and not as a removal and an addition. News is unchanged and gets no line.
    EXPECT_EQ(console.out_text,
              "Bookmarks of Default, " + name +
                  " -> the data folder today:\n"
                  "added    Bookmarks bar/Evenings  Cinema <https://cinema.example/>\n"
                  "removed  Other bookmarks  Recipes <https://example.net/recipes>\n"
                  "moved    Bookmarks bar/Work -> Other bookmarks  Tracker "
                  "<https://example.com/tracker>\n"
                  "1 added, 1 removed, 1 moved.\n");

    const std::string newer = back_up();
    // With two names the second backup takes the place of today's folder. It was made after the
    // changes, so the differences are the same as above.
    ASSERT_EQ(run({"bookmarks", "diff", name, newer, "--json"}), 0) << console.err_text;
    const auto diff = test::parse_json(console.out_text);
    ASSERT_TRUE(diff) << console.out_text;
    EXPECT_EQ((*diff)["profile"].string(), "Default");
    EXPECT_EQ((*diff)["newer"].string(), newer);
    ASSERT_EQ((*diff)["moved"].array().size(), 1u);
    EXPECT_EQ((*diff)["moved"].array()[0]["from_folder"].string(), "Bookmarks bar/Work");
    EXPECT_EQ((*diff)["moved"].array()[0]["folder"].string(), "Other bookmarks");
    EXPECT_EQ((*diff)["added"].array()[0]["title"].string(), "Cinema");
    EXPECT_EQ((*diff)["removed"].array()[0]["url"].string(), "https://example.net/recipes");

    ASSERT_EQ(run({"bookmarks", "diff", newer, "--profile", "Profile 1"}), 0);
    EXPECT_NE(console.out_text.find("No bookmark was added, removed or moved."), std::string::npos);
    // At least one backup must be named; there is no default to compare with.
    EXPECT_EQ(run({"bookmarks", "diff"}), 2);
    EXPECT_EQ(run({"bookmarks", name}), 2) << "an export needs --html";
}

}  // namespace
}  // namespace larkspan::cli
