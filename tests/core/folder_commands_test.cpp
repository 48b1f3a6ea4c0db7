/*
 * Presses the delete, location and open buttons of a started app and compares what follows with
 * the recorded dialogs, the view, the saved location file and the folders on disk. Backups are
 * mostly laid out before start(), because the list is drawn from what is there at that point;
 * changes made after it test a list that no longer matches the disk. Answers and picked folders
 * are queued before the click that uses them. A confirmed deletion runs as a job, so those tests
 * wait for idle before looking at the disk, while the location and open tests look straight after
 * the click.
 */
#include "support/core_fixture.h"

#include "store/backup/work_folders.h"
#include "store/fs/native_file_system.h"
#include "support/second_names.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Kind = FakeDialogs::Kind;
using Call = FakeDialogs::Call;
using Rows = std::vector<std::string>;

class FolderCommandsTest : public CoreTest {
  protected:
    // Each backup holds a single one-byte file, which is why the rows in these tests read "A [1.0
    // B]".
    void make_backups(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            write_file(backup_root / name / "Default" / "Cookies", "c");
        }
    }

    // Everything a failed or cancelled location change must leave as it was.
    void expect_location_unchanged() {
        // The root is kept in memory, in the view and in the file the next start reads. Checking
        // the three together catches a change that was undone in one place but not in another.
        EXPECT_EQ(app->backup_root(), backup_root);
        EXPECT_EQ(view.path, backup_root.string());
        EXPECT_EQ(read_file(location_file), backup_root.string());
    }
};

TEST_F(FolderCommandsTest, DeleteWithoutSelectionWarnsAndAsksNothing) {
    make_backups({"A"});
    start();
    click(Button::delete_selected);
    // Comparing the whole list of calls also shows that no question followed the warning.
    EXPECT_EQ(dialogs.calls,
              (std::vector<Call>{{Kind::warning, "No Selection", "Select a backup first."}}));
    EXPECT_TRUE(fs::exists(backup_root / "A"));
}

TEST_F(FolderCommandsTest, DeleteAsksNamingTheBackupAndNoChangesNothing) {
    make_backups({"Chrome_2025-01-31_08-05-09", "B"});
    start();
    // Rows run by descending name, so the Chrome_ backup is row 0 and B is row 1, and the
    // questions are indexed the same way. A name in the program's own pattern yields its time,
    // 2025-01-31_08-05-09 becoming 2025-01-31 08:05:09; another name is described as put there by
    // hand.
    const char* questions[] = {"Delete Chrome_2025-01-31_08-05-09 (made 2025-01-31 08:05:09)?",
                               "Delete B (put there by hand)?"};
    for (std::size_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        // Emptied for each row, so that the comparison below sees just the question this click
        // asked.
        dialogs.calls.clear();
        select_row(row);
        dialogs.answers = {false};
        click(Button::delete_selected);
        EXPECT_EQ(dialogs.calls, (std::vector<Call>{{Kind::question, "Delete", questions[row]}}));
        EXPECT_EQ(rows().size(), 2u);
    }
    EXPECT_TRUE(fs::exists(backup_root / "B"));
    EXPECT_TRUE(fs::exists(backup_root / "Chrome_2025-01-31_08-05-09"));
    settle();
    EXPECT_EQ(app->status(), "Ready.");
}

TEST_F(FolderCommandsTest, DeleteAnsweredYesRemovesTheShownBackup) {
    make_backups({"A", "B", "C"});
    start();
    fs::remove_all(backup_root / "C");  // by hand, after the list was drawn: rows shift on disk
    // The drawn rows are C, B, A. With C gone, a fresh listing would be B, A, and index 1 would
    // then mean A: the deletion has to go by the name the row showed, not by its position.
    select_row(1);                      // shows B
    dialogs.answers = {true};
    click(Button::delete_selected);
    ASSERT_TRUE(wait_busy()) << "deleted as a job: the buttons grey";
    EXPECT_TRUE(wait_status("Deleting..."));
    ASSERT_TRUE(wait_idle());
    EXPECT_FALSE(fs::exists(backup_root / "B"));
    EXPECT_TRUE(fs::exists(backup_root / "A")) << "never the folder that moved into the row";
    EXPECT_EQ(rows(), Rows{"A [1.0 B]"});
    EXPECT_TRUE(wait_status("Backup deleted"));
}

TEST_F(FolderCommandsTest, DeleteOfABackupAnotherProgramReadsIsRefusedNamingTheReader) {
    make_backups({"A"});
    start();
    // A verify of it in another program.
    const store::ReadingClaim verifying(store::native_file_system(), backup_root / "A",
                                        store::BackupReader::verify);
    // The claim above is a local that lives to the end of the test, so it is in force during the
    // click.
    select_row(0);
    click(Button::delete_selected);
    ASSERT_EQ(dialogs.calls.size(), 1u) << "refused before the question";
    EXPECT_EQ(dialogs.calls[0].kind, Kind::error);
    // The reader is named from the kind of claim: BackupReader::verify gives "while a verify
    // checks it".
    EXPECT_EQ(dialogs.calls[0].text,
              "Could not delete backup.\n\nThe backup A is not removed while a verify checks it "
              "(in this program or another). Try again once that is done.");
    EXPECT_TRUE(fs::exists(backup_root / "A" / "Default" / "Cookies"));
}

TEST_F(FolderCommandsTest, DeleteOfAVanishedRowDeletesNothing) {
    make_backups({"A", "B", "C"});
    start();
    fs::remove_all(backup_root / "C");
    select_row(0);  // shows C
    click(Button::delete_selected);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    // A row whose folder is gone gets the same warning as no selection at all. Row 0 of a fresh
    // listing would be B, which must not be taken in its place.
    EXPECT_EQ(dialogs.calls[0].text, "Select a backup first.");
    EXPECT_TRUE(fs::exists(backup_root / "A"));
    EXPECT_TRUE(fs::exists(backup_root / "B"));
    EXPECT_EQ(rows().size(), 2u) << "redrawn";
}

// A link in the backup folder, to a folder elsewhere or to the live data folder, and the
// data folder mounted there a second time are no backups: no row shows them, so nothing is
// deleted through them; deleting the one real backup leaves them all as they were.
TEST_F(FolderCommandsTest, LinksAndTheDataFolderUnderAnotherNameAreNoRows) {
    make_profile();
    write_file(temp / "kept elsewhere" / "Default" / "Cookies", "precious");
    make_backups({"A"});
    // An ordinary folder on disk, which second_names below pairs with the data folder as another
    // name for it. Like the second link, it follows the program's own naming pattern, so a check
    // of names alone would list it, above A.
    const fs::path mounted = backup_root / "Chrome_2030-02-01_00-00-00";
    fs::create_directories(mounted);
    // Making symbolic links can need a privilege on Windows, so a refusal skips the test instead
    // of failing it.
    if (!try_create_directory_link(temp / "kept elsewhere", backup_root / "linked") ||
        !try_create_directory_link(data_folder, backup_root / "Chrome_2030-01-01_00-00-00")) {
        GTEST_SKIP() << "this system does not allow symbolic links here";
    }
    SecondNames second_names(store::native_file_system(), {{mounted, data_folder}});
    real_disk = &second_names;
    start();
    // This also makes row 0 certain to be A for the deletion that follows.
    EXPECT_EQ(rows(), Rows{"A [1.0 B]"});
    select_row(0);
    dialogs.answers = {true};
    click(Button::delete_selected);
    ASSERT_TRUE(wait_idle());
    EXPECT_FALSE(fs::exists(backup_root / "A"));
    // is_symlink looks at the link itself, so this shows the link survived; the reads further down
    // show that what it leads to did as well.
    EXPECT_TRUE(fs::is_symlink(backup_root / "linked"));
    EXPECT_TRUE(fs::is_symlink(backup_root / "Chrome_2030-01-01_00-00-00"));
    EXPECT_TRUE(fs::is_directory(mounted));
    EXPECT_EQ(read_file(temp / "kept elsewhere" / "Default" / "Cookies"), "precious");
    EXPECT_EQ(read_file(data_folder / "Default" / "Cookies"), std::string(3000, 'c'));
}

TEST_F(FolderCommandsTest, SetLocationMovesTheRootAndRemembersIt) {
    // The space and the accented letters check that such a path comes through the view, the saved
    // file and the status unharmed.
    const fs::path chosen = temp / u8"D \u00e9t\u00e9";
    make_backups({"old"});
    // A backup already waiting under the new location has to be listed at once; its five bytes
    // give the "5.0 B" expected below.
    write_file(chosen / "Chrome_Backups" / "Chrome_2025-01-01_00-00-00" / "f", "12345");
    start();
    dialogs.folders = {chosen};
    click(Button::set_location);
    const fs::path new_root = chosen / "Chrome_Backups";
    EXPECT_EQ(dialogs.calls[0].title, "Select Backup Location");
    // The picker opens at the root in use before the change.
    EXPECT_EQ(dialogs.last_picker_start, backup_root);
    EXPECT_EQ(app->backup_root(), new_root);
    EXPECT_EQ(view.path, new_root.string());
    EXPECT_EQ(read_file(location_file), new_root.string());
    EXPECT_EQ(rows(), Rows{"Chrome_2025-01-01_00-00-00 [5.0 B]"});
    EXPECT_TRUE(wait_status("Backup location changed to: " + new_root.string()));
    EXPECT_TRUE(fs::exists(backup_root / "old")) << "moving the root moves no backups";
}

TEST_F(FolderCommandsTest, SetLocationAlwaysAddsTheFolderName) {
    // The picked folder already bears the name the program adds. It is added all the same, so the
    // root becomes Chrome_Backups/Chrome_Backups.
    const fs::path chosen = temp / "Chrome_Backups";
    start();
    dialogs.folders = {chosen};
    click(Button::set_location);
    EXPECT_EQ(app->backup_root(), chosen / "Chrome_Backups");
    EXPECT_TRUE(fs::is_directory(chosen / "Chrome_Backups"));
}

TEST_F(FolderCommandsTest, SetLocationCancelledChangesNothing) {
    start();
    // An empty optional is the picker being cancelled. The picker itself is the one call counted
    // below, so no error was shown.
    dialogs.folders = {std::nullopt};
    click(Button::set_location);
    expect_location_unchanged();
    EXPECT_EQ(dialogs.calls.size(), 1u);
}

TEST_F(FolderCommandsTest, SetLocationRefusals) {
    // The root would be "plain file/Chrome_Backups", and no folder can be made below a file.
    write_file(temp / "plain file", "x");
    struct Case {
        const char* what;
        fs::path chosen;
    };
    // The three 100-character names add over 300 characters, past the 260 of the Windows MAX_PATH,
    // and the test makes none of those folders, so the check must cope with a long path that does
    // not exist. The last three cases append to the data folder's own name, as in "User
    // Data.larkspan-restoring", which gives a folder beside it rather than in it.
    const Case cases[] = {
        {"the data folder itself", data_folder},
        {"inside the data folder", data_folder / "Default"},
        {"inside it through ..", data_folder / "Default" / ".." / "Default"},
        {"deep inside it, past the old path limit",
         data_folder / "Default" / std::string(100, 'L') / std::string(100, 'L') /
             std::string(100, 'L')},
        {"root cannot be created", temp / "plain file"},
        // A restore, or the next start after one was cut off, removes these with all inside.
        {"the copy a restore makes",
         fs::path(data_folder.native() + fs::path(".larkspan-restoring").native())},
        {"the copy a restore completed",
         fs::path(data_folder.native() + fs::path(".larkspan-restored").native()) / "x"},
        {"the data folder a restore set aside",
         fs::path(data_folder.native() + fs::path(".larkspan-previous").native())},
    };
    make_profile();
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.calls.clear();
        dialogs.folders = {c.chosen};
        click(Button::set_location);
        const auto errors = dialogs.of_kind(Kind::error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].title, "Error");
        // rfind with position 0 can match just at the start, so this is a starts-with test. The
        // size check after it demands that some reason follows the fixed sentence.
        EXPECT_TRUE(errors[0].text.rfind("Could not set backup location.\n\n", 0) == 0)
            << errors[0].text;
        EXPECT_GT(errors[0].text.size(), std::string("Could not set backup location.\n\n").size());
        expect_location_unchanged();
        // The refusal must come before the root is created, or the data folder would be left with
        // a stray folder in it.
        EXPECT_FALSE(fs::exists(data_folder / "Chrome_Backups"));
        EXPECT_FALSE(fs::exists(data_folder / "Default" / "Chrome_Backups"));
    }
}

TEST_F(FolderCommandsTest, ALocationWhoseBackupsCannotBeListedIsRefusedAndTheOldOneStays) {
    const fs::path chosen = temp / "Unreadable";
    // Listing the new root fails from the first call onwards, so trying again does not help. The
    // kind is written test::Call because plain Call means FakeDialogs::Call in this file.
    fault = {.nth = 1,
             .kind = test::Call::list,
             .path = chosen / "Chrome_Backups",
             .error = std::make_error_code(std::errc::permission_denied),
             .onwards = true};
    start();
    dialogs.folders = {chosen};
    click(Button::set_location);
    const auto errors = dialogs.of_kind(Kind::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].text.rfind("Could not set backup location.\n\n", 0) == 0)
        << errors[0].text;
    expect_location_unchanged();
}

TEST_F(FolderCommandsTest, ALocationThatCannotBeSavedIsRefusedAndTheOldOneStays) {
    struct Case {
        Button button;
        const char* sentence;
    };
    for (const Case c : {Case{Button::set_location, "Could not set backup location.\n\n"},
                         Case{Button::reset_location, "Could not reset backup location.\n\n"}}) {
        SCOPED_TRACE(c.sentence);
        // Each round needs a fresh app and fresh dialogs, since the second button is tried after
        // the first has already failed.
        stop();
        dialogs = FakeDialogs();
        // The round before left a folder at this path, which remove_all takes away so that a plain
        // file can be written there again.
        fs::remove_all(location_file);
        write_file(location_file, backup_root.string());
        start();
        // A folder where the file goes: it cannot be written, so the next start would go
        // back to the old place.
        fs::remove(location_file);
        // Done after start(), which needs a readable file to take up backup_root.
        fs::create_directory(location_file);
        dialogs.folders = {temp / "D"};
        // A known status set before the click, so that the last check notices a message about a
        // change that did not happen.
        app->set_status("Ready.");
        settle();
        click(c.button);
        const auto errors = dialogs.of_kind(Kind::error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].title, "Error");
        EXPECT_TRUE(errors[0].text.rfind(c.sentence, 0) == 0) << errors[0].text;
        EXPECT_NE(errors[0].text.find("backup_location.txt"), std::string::npos) << errors[0].text;
        EXPECT_EQ(app->backup_root(), backup_root);
        EXPECT_EQ(view.path, backup_root.string());
        settle();
        EXPECT_EQ(view.status, "Ready.") << "no word of a change";
    }
}

TEST_F(FolderCommandsTest, ResetGoesBackToTheFolderBesideTheProgram) {
    start();
    for (int round = 0; round < 2; ++round) {  // the second time the root is the default already
        SCOPED_TRACE(round);
        // Without this, the message from the first round would still be there and would satisfy
        // the wait in the second.
        app->set_status("Ready.");
        settle();
        click(Button::reset_location);
        EXPECT_EQ(app->backup_root(), default_root);
        EXPECT_TRUE(fs::is_directory(default_root));
        EXPECT_EQ(view.path, default_root.string());
        EXPECT_EQ(read_file(location_file), default_root.string()) << "written, not removed";
        EXPECT_TRUE(wait_status("Backup location reset to default."));
    }
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(FolderCommandsTest, ResetFailureLeavesTheRootAsItWas) {
    start();
    // A file occupying the path keeps the default root from being created, so the reset has to
    // fail before it changes anything.
    write_file(default_root, "a plain file where the default root goes");
    click(Button::reset_location);
    const auto errors = dialogs.of_kind(Kind::error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Error");
    EXPECT_TRUE(errors[0].text.rfind("Could not reset backup location.\n\n", 0) == 0);
    expect_location_unchanged();
}

TEST_F(FolderCommandsTest, OpenCreatesAMissingRootThenOpensIt) {
    start();
    // Removed after start(), so the click itself has to make the folder again.
    fs::remove_all(backup_root);
    click(Button::open_backup);
    EXPECT_TRUE(fs::is_directory(backup_root));
    EXPECT_EQ(shell.opened, std::vector<fs::path>{backup_root});
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(FolderCommandsTest, OpenFailuresShowTheReason) {
    start();
    shell.open_failure = "No file browser is available.";
    click(Button::open_backup);
    fs::remove_all(backup_root);
    write_file(backup_root, "a plain file where the root goes");
    // With the shell working again, the second error can come just from the root that cannot be
    // made.
    shell.open_failure.reset();
    click(Button::open_backup);
    const auto errors = dialogs.of_kind(Kind::error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].title, "Error");
    EXPECT_EQ(errors[0].text, "Could not open backup folder.\n\nNo file browser is available.");
    EXPECT_TRUE(errors[1].text.rfind("Could not open backup folder.\n\n", 0) == 0);
    // The shell records the first request although it failed; the second click must stop before
    // reaching it, so the count stays at one.
    EXPECT_EQ(shell.opened.size(), 1u) << "a root that cannot be made is not opened";
}

}  // namespace
}  // namespace larkspan::test
