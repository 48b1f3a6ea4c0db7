// The window's part in what a backup holds: the panel below the list, Restore Selected's
// choice of the whole data folder or one profile, the password key's warning in the
// questions, and Export Bookmarks.
#include <string>

#include "core/browser_files/local_state_edit.h"
#include "support/browser_data.h"
#include "support/core_fixture.h"
#include "support/netscape_bookmarks.h"
#include "support/tree_contents.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Kind = FakeDialogs::Kind;

constexpr const char* key_here = "RFBBUEkBAAAAa2V5IGhlcmU=";
constexpr const char* key_elsewhere = "RFBBUEkBAAAAa2V5IGVsc2V3aGVyZQ==";
constexpr const char* key_warning =
    "Passwords and cookies in this backup were saved on another account or machine and will "
    "not open here.";

class WindowContentsTest : public CoreTest {
  protected:
    WindowContentsTest() { write_browser_data(data_folder, profiles, key_here); }

    // Backs the data folder up with the Backup button; the list then shows it first.
    void back_up() {
        click(Button::backup);
        ASSERT_TRUE(wait_idle());
        ASSERT_EQ(view.status, "Backup complete");
        ASSERT_TRUE(wait_for([this] { return app->list_complete() && !view.rows.empty(); }));
    }

    bool contents_say(const std::string& part) {
        return wait_for([&] { return view.contents.find(part) != std::string::npos; });
    }

    std::vector<TestProfile> profiles = {
        {"Default", "Ada", "ada@example.com", {{"Bookmarks bar/Work", "Tracker", "https://t/"}}, 1},
        {"Profile 1", "Work", "", {{"Bookmarks bar", "Wiki", "https://w/"}}},
    };
};

TEST_F(WindowContentsTest, ThePanelSaysWhatTheSelectedBackupHolds) {
    start();
    EXPECT_EQ(view.contents, "Select a backup to see what it holds.");
    ASSERT_NO_FATAL_FAILURE(back_up());
    EXPECT_EQ(view.contents, "Select a backup to see what it holds.") << "the redraw selects none";
    select_row(0);
    ASSERT_TRUE(contents_say("Ada")) << view.contents;
    EXPECT_EQ(view.contents,
              "Chrome 156.0.8078.159, closed cleanly. Passwords and cookies: will open here\n"
              "2 profiles: Ada (ada@example.com): 1 bookmark, 1 extension; Work: 1 bookmark, 0 "
              "extensions");

    // Another account's key today: the panel says so for the same backup.
    write_file(data_folder / "Local State", local_state_json(profiles, key_elsewhere));
    select_row(std::nullopt);
    EXPECT_EQ(view.contents, "Select a backup to see what it holds.");
    select_row(0);
    ASSERT_TRUE(contents_say("another key")) << view.contents;
    EXPECT_NE(view.contents.find(
                  "Made with another key: passwords and cookies will not open on this account"),
              std::string::npos);
}

TEST_F(WindowContentsTest, RestoreSelectedOffersTheWholeDataFolderOrOneProfile) {
    start();
    ASSERT_NO_FATAL_FAILURE(back_up());
    write_file(data_folder / "Default" / "History", "history of today");
    write_file(data_folder / "Profile 1" / "History", "history of today");
    answer_restore = false;
    select_row(0);

    // Cancelled: nothing starts.
    dialogs.chosen = {std::nullopt};
    click(Button::restore_selected);
    ASSERT_EQ(dialogs.of_kind(Kind::choice).size(), 1u);
    EXPECT_EQ(dialogs.last_choices,
              (std::vector<std::string>{"The whole data folder, every profile",
                                        "Only the profile Ada (ada@example.com), folder Default",
                                        "Only the profile Work, folder Profile 1"}));
    EXPECT_EQ(dialogs.calls.back().text.find(key_warning), std::string::npos)
        << "the same key: no warning";
    EXPECT_FALSE(app->busy());

    // One profile: that one comes back, the other stays as it is.
    dialogs.chosen = {2};
    click(Button::restore_selected);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Restore complete: Work");
    EXPECT_EQ(read_file(data_folder / "Profile 1" / "History"), "history of Profile 1");
    EXPECT_EQ(read_file(data_folder / "Default" / "History"), "history of today");

    // The whole data folder, as before.
    dialogs.chosen = {0};
    click(Button::restore_selected);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Restore complete");
    EXPECT_EQ(read_file(data_folder / "Default" / "History"), "history of Default");
    EXPECT_TRUE(dialogs.of_kind(Kind::error).empty());
}

TEST_F(WindowContentsTest, TheQuestionsBeforeARestoreSayWhenThePasswordsWillNotOpen) {
    start();
    ASSERT_NO_FATAL_FAILURE(back_up());
    write_file(data_folder / "Local State", local_state_json(profiles, key_elsewhere));
    answer_restore = false;
    select_row(0);

    dialogs.chosen = {std::nullopt};
    click(Button::restore_selected);
    ASSERT_EQ(dialogs.of_kind(Kind::choice).size(), 1u);
    EXPECT_NE(dialogs.calls.back().text.find(key_warning), std::string::npos)
        << dialogs.calls.back().text;

    dialogs.answers = {false};
    click(Button::restore_latest);
    ASSERT_EQ(dialogs.of_kind(Kind::question).size(), 1u);
    EXPECT_NE(dialogs.calls.back().text.find(key_warning), std::string::npos)
        << dialogs.calls.back().text;
    EXPECT_FALSE(app->busy());

    // A backup whose profiles are not known asks too, rather than restoring unasked.
    const fs::path by_hand = backup_root / "Chrome_2000-01-01_00-00-00";
    write_file(by_hand / "Local State", local_state_json({}, key_here));
    write_file(by_hand / "Other", "no profile here");
    app->refresh_backup_list();
    ASSERT_TRUE(wait_for([this] { return app->list_complete() && view.rows.size() == 2; }));
    select_row(1);
    dialogs.answers = {false};
    click(Button::restore_selected);
    ASSERT_EQ(dialogs.of_kind(Kind::question).size(), 2u);
    EXPECT_NE(dialogs.calls.back().text.find(key_warning), std::string::npos);
    EXPECT_FALSE(app->busy());
}

TEST_F(WindowContentsTest, ExportBookmarksWritesTheChosenProfilesIntoThePickedFile) {
    start();
    click(Button::export_bookmarks);
    ASSERT_EQ(dialogs.of_kind(Kind::warning).size(), 1u);
    EXPECT_EQ(dialogs.calls.back().title, "No Selection");

    ASSERT_NO_FATAL_FAILURE(back_up());
    select_row(0);
    const fs::path file = temp / "work.html";
    // Cancelled at either box: nothing written.
    dialogs.chosen = {std::nullopt, 1};
    dialogs.save_files = {std::nullopt};
    click(Button::export_bookmarks);
    click(Button::export_bookmarks);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(dialogs.last_suggested.filename().string(),
              "Bookmarks " + test::names_in(backup_root)[0] + " Profile 1.html");

    dialogs.chosen = {1};
    dialogs.save_files = {file};
    click(Button::export_bookmarks);
    EXPECT_EQ(view.status, "Exported 1 bookmark to " + file.string() +
                               ". Import the file with the browser's Import bookmarks, which "
                               "adds and never removes.");
    const auto entries = parse_netscape_bookmarks(read_file(file));
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    ASSERT_EQ((*entries)[0].children.size(), 1u);
    EXPECT_EQ((*entries)[0].children[0].href, "https://w/");

    // A file that cannot be written is said in a box.
    dialogs.chosen = {0};
    dialogs.save_files = {temp / "no such folder" / "x.html"};
    click(Button::export_bookmarks);
    const auto errors = dialogs.of_kind(Kind::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Export Bookmarks");
    EXPECT_EQ(errors[0].text.rfind("Could not export the bookmarks.", 0), 0u);
}

}  // namespace
}  // namespace larkspan::test
