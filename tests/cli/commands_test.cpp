/*
 * Runs whole commands through run_command_line on real files in a temporary folder, then checks
 * the exit code, both outputs and what is left on disk. The fixture owns all that a command is
 * handed: console, browser, scheduler state, places and file system. A test sets these first and
 * then calls run(), which empties the captured texts, so the checks see the last command alone.
 * Results are expected in out_text; progress, questions and errors in err_text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "store/fs/native_file_system.h"
#include "store/restore/restore_journal.h"
#include "store/text/path_text.h"
#include "support/case_blind_file_system.h"
#include "support/fake_browser.h"
#include "support/fake_console.h"
#include "support/file_times.h"
#include "support/json_reader.h"
#include "support/sweep_trees.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"
#include "support/tree_contents.h"

namespace larkspan::cli {
namespace {

namespace fs = std::filesystem;
using test::FakeConsole;

// The command line over the real operations, with a console and a browser of the test's
// own, and every place in a temporary folder.
class CommandsTest : public ::testing::Test {
  protected:
    // The data folder holds two files of 5 and 9 bytes, which is where the 14.0 B in the list
    // tests comes from. The saved root is only named in the location file, not created, so a test
    // can tell whether a command made it.
    CommandsTest() {
        test::write_file(data / "Local State", "state");
        test::write_file(data / "Default" / "Bookmarks", "bookmarks");
        fs::create_directories(places.location_file.parent_path());
        test::write_file(places.location_file, store::utf8(saved_root));
    }

    // Only the captured texts and the last write error are reset. The answers, the terminal flags
    // and out_refuses stay as the test set them, so one setting can serve several runs. Each
    // scheduler handed out is a new object over the same shared state.
    int run(std::vector<std::string> arguments) {
        console.out_text.clear();
        console.err_text.clear();
        console.out_failed = {};
        return run_command_line(
            arguments, console, test::machine_of(places, others, settings_file),
            test::maker_of(browser),
            [this](const BrowserKind&) { return std::make_unique<test::FakeScheduler>(scheduler); },
            *file_system);
    }

    // A backup with `content` in its Local State, under the saved root.
    void make_backup(const std::string& name, const std::string& content) {
        // Writes no manifest, so such a backup stands for one put there by hand and cannot be
        // verified.
        test::write_file(saved_root / name / "Local State", content);
    }

    // Must stay the first member: the paths below are built from it, and members are initialised
    // in the order they are declared.
    test::TempDir temp;
    const fs::path data = temp / "Local" / "Google" / "Chrome" / "User Data";
    const fs::path saved_root = temp / "Backups";
    // The default root differs from the saved one, so a test can see which of the two a backup
    // went to.
    const Places places{data, temp / "Program" / "backup_location.txt",
                        temp / "Program" / "Chrome_Backups"};
    FakeConsole console;
    test::FakeBrowser browser;
    // Browsers found beside Chrome, and the window's choices.
    std::vector<FoundBrowser> others;
    fs::path settings_file;
    std::shared_ptr<test::FakeScheduler::State> scheduler =
        std::make_shared<test::FakeScheduler::State>();
    // A pointer, so that a test can put another file system in before it calls run().
    store::FileSystem* file_system = &store::native_file_system();
};

// A backup folder whose file system takes "Bookmarks" and "bookmarks" for one name: the
// backup is complete with a skip, exit 4, the one left out named with why.
TEST_F(CommandsTest, ABackupIntoACaseBlindFolderSaysWhatItLeftOutAndExitsWithSkips) {
    test::write_file(data / "Default" / "bookmarks", "another");
    // On a disk that ignores case, the write above went into the first file, which now reads
    // "another". There are then no two files to tell apart.
    if (test::read_file(data / "Default" / "Bookmarks") != "bookmarks") {
        GTEST_SKIP() << "this file system takes them for one name itself";
    }
    // Given the saved root only, so the data folder still holds both names.
    test::CaseBlindFileSystem blind(store::native_file_system(), saved_root);
    file_system = &blind;
    ASSERT_EQ(run({"backup"}), 4) << console.err_text;
    EXPECT_NE(console.err_text.find("Backup complete, 1 file skipped"), std::string::npos)
        << console.err_text;
    // The path is built with fs::path because its separator differs between systems.
    EXPECT_NE(console.err_text.find(store::utf8(fs::path("Default") / "bookmarks") +
                                    ": its name differs only in letter case from Bookmarks"),
              std::string::npos)
        << console.err_text;
}

TEST_F(CommandsTest, BackupPrintsTheNewBackupsNameAndEndsTheBrowser) {
    ASSERT_EQ(run({"backup"}), 0) << console.err_text;
    const auto backups = test::names_in(saved_root);
    // Exactly one entry also means that no half-made folder stays behind in the root.
    ASSERT_EQ(backups.size(), 1u);
    // Standard output carries the name and nothing else, so a script can take it as it is.
    EXPECT_EQ(console.out_text, backups[0] + "\n");
    // Compared whole to hold the order too: the browser is closed before the first file is copied.
    EXPECT_EQ(console.err_text,
              "Closing Chrome...\nBacking up...\nCopied 1 of 2 files...\nCopied 2 of 2 files...\n"
              "Backup complete\n");
    EXPECT_EQ(browser.ends, 1);
    // The manifest and the summary lie in the backup as well, but backup_files has to leave them
    // out for the two to be equal.
    EXPECT_EQ(test::backup_files(saved_root / backups[0]), test::files_below(data));

    ASSERT_EQ(run({"backup", "--quiet"}), 0);
    EXPECT_EQ(console.err_text, "") << "quiet: errors only";
    // The second backup may start within the same second as the first and still needs a name of
    // its own.
    EXPECT_EQ(test::names_in(saved_root).size(), 2u);
}

TEST_F(CommandsTest, AnUnusableSavedLocationFallsBackToTheDefaultAndSaysHowToGiveAnother) {
    // The byte 0xFF occurs nowhere in valid UTF-8, so this text cannot be read as a path.
    test::write_file(places.location_file, "/somewhere\xff");
    // Falling back is no failure, so the exit code stays 0, but the message comes even with
    // --quiet: the backup is not where the user asked for it.
    ASSERT_EQ(run({"backup", "--quiet"}), 0) << console.err_text;
    EXPECT_EQ(test::names_in(places.default_backup_root).size(), 1u);
    EXPECT_NE(console.err_text.find("Could not use the saved backup location"), std::string::npos);
    EXPECT_NE(console.err_text.find("Give another place with --backup-root"), std::string::npos)
        << "a command line has no button to point at";
}

TEST_F(CommandsTest, ABackupRootGivenForTheRunLeavesTheSavedOneAlone) {
    const fs::path elsewhere = temp / "Elsewhere";
    ASSERT_EQ(run({"backup", "--backup-root", store::utf8(elsewhere)}), 0) << console.err_text;
    EXPECT_EQ(test::names_in(elsewhere).size(), 1u);
    // The saved root is not even created.
    EXPECT_FALSE(fs::exists(saved_root));
    EXPECT_EQ(test::read_file(places.location_file), store::utf8(saved_root));
    // The option is taken with an equals sign as well as with a space. The size is 5 + 9 bytes,
    // without manifest and summary.
    ASSERT_EQ(run({"list", "--backup-root=" + store::utf8(elsewhere)}), 0);
    EXPECT_EQ(console.out_text, test::names_in(elsewhere)[0] + " [14.0 B]\n");
}

TEST_F(CommandsTest, FailuresSayWhyAndChangeNothing) {
    // Without a data folder there is nothing to back up, and this must be found out before the
    // browser is closed: ends stays 0 below.
    fs::remove_all(data);
    EXPECT_EQ(run({"backup"}), 1);
    EXPECT_EQ(console.out_text, "");
    EXPECT_NE(console.err_text.find("Backup failed: Chrome User Data folder was not found: "),
              std::string::npos)
        << console.err_text;
    EXPECT_EQ(browser.ends, 0);
    EXPECT_FALSE(fs::exists(saved_root / "Chrome_2025-01-01_00-00-00"));

    EXPECT_EQ(run({"restore", "--latest", "--yes"}), 1);
    EXPECT_EQ(console.err_text, "Restore failed: No backups found.\n");
    // A wrong name is an error in what was asked, exit 2, while a restore that finds no backups at
    // all fails with 1.
    EXPECT_EQ(run({"delete", "nothing", "--yes"}), 2) << "a name that is not there";
    EXPECT_NE(console.err_text.find("There is no backup named \"nothing\""), std::string::npos);
}

TEST_F(CommandsTest, ResultsThatCannotBeWrittenFailTheCommand) {
    // Made while the console still takes output, so that list and verify have something to write.
    ASSERT_EQ(run({"backup"}), 0) << console.err_text;
    const std::error_code full = std::make_error_code(std::errc::no_space_on_device);
    // Stays set through all the runs below, since run() clears out_failed but not this.
    console.out_refuses = full;
    // Commands that write to standard output. Backup is among them because it prints the new name
    // there.
    const std::vector<std::string> commands[] = {
        {"list"}, {"list", "--json"}, {"verify"}, {"backup"}, {"prune", "--dry-run"}};
    for (const auto& arguments : commands) {
        SCOPED_TRACE(arguments.back());
        EXPECT_EQ(run(arguments), 1);
        EXPECT_NE(console.err_text.find(
                      "larkspan: the results could not be written: " + full.message() + "\n"),
                  std::string::npos)
            << console.err_text;
    }
    // A command whose results are not written there fails only for its own reasons.
    EXPECT_EQ(run({"delete", "nothing", "--yes"}), 2);
    EXPECT_EQ(console.err_text.find("results could not be written"), std::string::npos);
}

TEST_F(CommandsTest, ListShowsTheRowsOfTheWindowOrJson) {
    EXPECT_EQ(run({"list"}), 0);
    EXPECT_EQ(console.out_text, "") << "no backups, and no root made by looking";
    EXPECT_FALSE(fs::exists(saved_root));
    // 1536 bytes are 1.5 KB, as sizes are counted in steps of 1024.
    make_backup("Chrome_2025-01-31_08-05-09", std::string(1536, 'x'));
    // With the file one folder deeper this makes 4 + 8 = 12 bytes in 2 files: subfolders are
    // counted too.
    test::write_file(saved_root / "notes" / "todo.txt", "mine");
    test::write_file(saved_root / "notes" / "deeper" / "more.txt", "mine too");
    // A file lying directly in the root is not listed, whatever its name.
    test::write_file(saved_root / "plain file", "not a backup");
    ASSERT_EQ(run({"list"}), 0);
    EXPECT_EQ(console.out_text, "notes [12.0 B]\nChrome_2025-01-31_08-05-09 [1.5 KB]\n");

    ASSERT_EQ(run({"list", "--json"}), 0);
    const auto list = test::parse_json(console.out_text);
    ASSERT_TRUE(list) << console.out_text;
    ASSERT_EQ(list->array().size(), 2u);
    const auto& notes = list->array()[0];
    EXPECT_EQ(notes["name"].string(), "notes");
    // The JSON text is UTF-8. Going through u8string keeps Windows from reading it in the local
    // code page.
    EXPECT_EQ(fs::path(std::u8string(notes["path"].string().begin(), notes["path"].string().end())),
              saved_root / "notes");
    EXPECT_EQ(notes["size_bytes"].number(), 12);
    EXPECT_EQ(notes["files"].number(), 2);
    EXPECT_TRUE(notes["made_at"].is_null()) << "put there by hand";
    const auto& made = list->array()[1];
    EXPECT_EQ(made["size_bytes"].number(), 1536);
    EXPECT_EQ(made["files"].number(), 1);
    // The first 19 characters are the date and the time to the second, taken from the name. What
    // follows them is not compared.
    EXPECT_EQ(made["made_at"].string().substr(0, 19), "2025-01-31T08:05:09");

    fs::remove_all(saved_root);
    ASSERT_EQ(run({"list", "--json"}), 0);
    // With no backups the JSON output is still a valid, empty array, where the plain list prints
    // nothing.
    EXPECT_EQ(console.out_text, "[]\n");
}

TEST_F(CommandsTest, ABackupFolderPastTheOldPathLimitWorksLikeAnyOther) {
    // Longer than the 260 characters Windows once allowed; its parents stand.
    fs::path root = temp / "Long";
    // Each round adds a separator and 50 letters, so the path ends up with 300 to 350 characters
    // while no single name gets too long.
    while (root.native().size() < 300) {
        root /= std::string(50, 'L');
    }
    // The test needs the extended form for its own calls. The program is given the plain path and
    // has to cope with it by itself.
    fs::create_directories(test::extended(root));
    root /= "Chrome_Backups";
    test::write_file(places.location_file, store::utf8(root));

    ASSERT_EQ(run({"backup"}), 0) << console.err_text;
    const std::string name = console.out_text.substr(0, console.out_text.find('\n'));
    ASSERT_EQ(run({"list"}), 0) << console.err_text;
    EXPECT_EQ(console.out_text, name + " [14.0 B]\n");
    ASSERT_EQ(run({"list", "--json"}), 0) << console.err_text;
    const auto list = test::parse_json(console.out_text);
    ASSERT_TRUE(list) << console.out_text;
    ASSERT_EQ(list->array().size(), 1u);
    // The path is shown as the user wrote it, not in the extended form.
    EXPECT_EQ(list->array()[0]["path"].string(), store::utf8(root / name));

    // Without this change the restore would leave the same text behind whether it worked or not.
    test::write_file(data / "Local State", "changed since");
    ASSERT_EQ(run({"restore", name, "--yes"}), 0) << console.err_text;
    EXPECT_EQ(test::read_file(data / "Local State"), "state");
    ASSERT_EQ(run({"delete", name, "--yes"}), 0) << console.err_text;
    ASSERT_EQ(run({"list"}), 0) << console.err_text;
    EXPECT_EQ(console.out_text, "");
    EXPECT_TRUE(test::names_in(test::extended(root)).empty());
}

TEST_F(CommandsTest, VerifyFindsDamageThatKeepsSizeAndTimeAndRestoreRefusesIt) {
    ASSERT_EQ(run({"backup", "--quiet"}), 0);
    const std::string name = test::names_in(saved_root)[0];
    // Dated long before the other, so plain verify, which checks only the newest, does not reach
    // it, while --all does.
    make_backup("Chrome_2000-01-01_00-00-00", "by hand");
    ASSERT_EQ(run({"verify"}), 0) << console.err_text;
    EXPECT_EQ(console.out_text, name + ": all 2 files match\n");
    EXPECT_EQ(console.err_text,
              "Checking " + name + "...\nChecked 1 of 2 files...\nChecked 2 of 2 files...\n")
        << "a check counts what it checked, and copies nothing";
    ASSERT_EQ(run({"verify", "--all"}), 1) << "one has no manifest to be checked against";
    EXPECT_NE(console.out_text.find("Chrome_2000-01-01_00-00-00: no manifest"), std::string::npos)
        << console.out_text;

    // A flipped byte, the size and time kept, as a failing disk would leave it.
    const fs::path file = saved_root / name / "Default" / "Bookmarks";
    // Read before the write, which would change them, and put back after it.
    const auto times = test::file_times(file);
    // The files of a finished backup are read-only, so the damage needs write permission first.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    // Nine bytes like "bookmarks", with only the first letter changed. As the times are put back
    // too, nothing but reading the content can show the damage.
    test::write_file(file, "Bookmarks");
    test::set_file_times(file, times);
    const auto before = test::exact_tree(data);

    ASSERT_EQ(run({"verify", name}), 1);
    const std::string shown = store::utf8(fs::path("Default") / "Bookmarks");
    EXPECT_EQ(console.out_text,
              name + ": 1 of 2 files does not match\n  damaged     " + shown + "\n");
    EXPECT_NE(console.err_text.find("delete it"), std::string::npos) << console.err_text;

    // Restore checks the files against the manifest itself, and --yes does not override what it
    // finds. The data folder has to be exactly as before.
    ASSERT_EQ(run({"restore", name, "--yes"}), 1);
    EXPECT_NE(console.err_text.find("1 file of the backup is damaged, so the data folder was not "
                                    "changed:"),
              std::string::npos)
        << console.err_text;
    EXPECT_NE(console.err_text.find(shown), std::string::npos) << console.err_text;
    EXPECT_EQ(test::exact_tree(data), before);

    // A file put into it: counted apart from the files its manifest lists.
    fs::permissions(saved_root / name, fs::perms::owner_write, fs::perm_options::add);
    // A new file is a new entry in the folder, so here it was the folder that had to be made
    // writable, not a file.
    test::write_file(saved_root / name / "Extra", "extra");
    ASSERT_EQ(run({"verify", name}), 1);
    // Extra does not raise the total: it stays 1 of 2, with the unexpected file told apart.
    EXPECT_EQ(console.out_text.substr(0, console.out_text.find('\n')),
              name + ": 1 of 2 files does not match, and 1 file is not in its manifest");
    EXPECT_NE(console.out_text.find("unexpected  Extra"), std::string::npos);
    // The progress count must not run past the number of files in the manifest.
    EXPECT_EQ(console.err_text.find("Checked 3 of 2"), std::string::npos) << console.err_text;
}

// What was done to a backup by hand after it was made: a link put into it, its manifest
// removed and a file damaged. `verify` names each and fails; `restore --latest --yes`, with
// no one to ask, restores none of it.
TEST_F(CommandsTest, ALinkPutInAndAManifestRemovedAreSaidAndNeverRestoredSilently) {
    ASSERT_EQ(run({"backup", "--quiet"}), 0);
    const std::string name = test::names_in(saved_root)[0];
    const fs::path backup = saved_root / name;
    fs::permissions(backup, fs::perms::owner_write, fs::perm_options::add);
    // The target need not exist yet for the link to be made. Where links are not allowed, the test
    // has nothing to check and is skipped.
    if (!test::try_create_directory_link(temp / "elsewhere", backup / "planted")) {
        GTEST_SKIP() << "this system does not allow symbolic links here";
    }
    fs::create_directories(temp / "elsewhere");
    const auto before = test::exact_tree(data);
    ASSERT_EQ(run({"verify"}), 1);
    EXPECT_NE(console.out_text.find("unexpected  planted"), std::string::npos) << console.out_text;
    // --yes answers the question but does not accept an entry that the manifest does not list.
    ASSERT_EQ(run({"restore", "--latest", "--yes"}), 1);
    EXPECT_NE(console.err_text.find("planted"), std::string::npos) << console.err_text;
    EXPECT_EQ(test::exact_tree(data), before) << "the link is not put into the data folder";

    // Removes the link itself, not the folder it leads to. From here on the missing manifest is
    // the only thing that verify and restore can notice.
    fs::remove(backup / "planted");
    fs::remove(backup / ".larkspan-manifest");
    // Folder and file are made read-only again after the changes, so they do not differ from a
    // finished backup in their permissions.
    fs::permissions(backup, fs::perms::owner_write, fs::perm_options::remove);
    const fs::path file = backup / "Default" / "Bookmarks";
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    // Also nine bytes, so the size does not give the damage away, and without a manifest nothing
    // is left to compare the content with.
    test::write_file(file, "damaged!!");
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);
    ASSERT_EQ(run({"verify"}), 1);
    EXPECT_NE(console.out_text.find("missing"), std::string::npos) << console.out_text;
    // --latest --yes does restore a backup put there by hand, as another test shows. Here the
    // manifest is known to have been there, so it takes a person to agree.
    ASSERT_EQ(run({"restore", "--latest", "--yes"}), 1) << "no terminal to ask";
    EXPECT_NE(console.err_text.find("it is missing"), std::string::npos) << console.err_text;
    EXPECT_EQ(console.err_text.find("Restore complete"), std::string::npos) << console.err_text;
    EXPECT_EQ(test::exact_tree(data), before);
}

TEST_F(CommandsTest, ListJsonSaysWhatDeletingABackupFreesAndWhetherItCanBeChecked) {
    ASSERT_EQ(run({"backup", "--quiet"}), 0);
    // Changes one of the two files between the backups, so that they share the bookmarks but not
    // Local State.
    test::write_file(data / "Local State", "state, changed");
    ASSERT_EQ(run({"backup", "--quiet"}), 0);
    make_backup("Chrome_2000-01-01_00-00-00", std::string(1536, 'x'));
    const auto names = test::names_in(saved_root);  // oldest first
    ASSERT_EQ(names.size(), 3u);

    ASSERT_EQ(run({"list", "--json"}), 0);
    const auto list = test::parse_json(console.out_text);
    ASSERT_TRUE(list) << console.out_text;
    ASSERT_EQ(list->array().size(), 3u);
    // Both files count in unique_bytes, as deleting the backup frees them, but not in size_bytes,
    // which covers the browser's files.
    const auto manifest_size = [&](const std::string& name) {
        return static_cast<double>(fs::file_size(saved_root / name / ".larkspan-manifest") +
                                   fs::file_size(saved_root / name / ".larkspan-summary.json"));
    };
    // Newest first: each made backup holds its own Local State, manifest and summary alone;
    // the bookmarks are shared.
    const auto& newest = list->array()[0];
    EXPECT_EQ(newest["name"].string(), names[2]);
    EXPECT_TRUE(newest["verified"].boolean());
    // "state, changed" is 14 bytes and the bookmarks are 9, so the size is 23.
    EXPECT_EQ(newest["size_bytes"].number(), 14 + 9);
    // The 9 bytes of the bookmarks are left out: the older backup still holds them, so deleting
    // this one would not free them.
    EXPECT_EQ(newest["unique_bytes"].number(), 14 + manifest_size(names[2]));
    const auto& older = list->array()[1];
    EXPECT_TRUE(older["verified"].boolean());
    EXPECT_EQ(older["size_bytes"].number(), 5 + 9);
    EXPECT_EQ(older["unique_bytes"].number(), 5 + manifest_size(names[1]));
    const auto& by_hand = list->array()[2];
    EXPECT_FALSE(by_hand["verified"].boolean());
    EXPECT_EQ(by_hand["size_bytes"].number(), 1536);
    // Shares nothing and has no manifest, so all of its 1536 bytes would be freed.
    EXPECT_EQ(by_hand["unique_bytes"].number(), 1536);

    // A manifest cut short: said on standard error, and the backup listed as one without
    // a manifest, its size counted from its files.
    const fs::path manifest = saved_root / names[1] / ".larkspan-manifest";
    fs::permissions(manifest, fs::perms::owner_write, fs::perm_options::add);
    // Keeps only the first 30 bytes, so the manifest is there but not whole.
    test::write_file(manifest, test::read_file(manifest).substr(0, 30));
    // One bad manifest does not fail the list: exit 0, and the other backups are listed as before.
    ASSERT_EQ(run({"list", "--json"}), 0);
    EXPECT_NE(console.err_text.find("The manifest of " + names[1] + " cannot be trusted"),
              std::string::npos)
        << console.err_text;
    const auto relisted = test::parse_json(console.out_text);
    ASSERT_TRUE(relisted) << console.out_text;
    EXPECT_FALSE(relisted->array()[1]["verified"].boolean());
    EXPECT_EQ(relisted->array()[1]["size_bytes"].number(), 5 + 9);
    // Counted from the folder now, and still 2: the broken manifest and the summary are not files
    // of the backup.
    EXPECT_EQ(relisted->array()[1]["files"].number(), 2);
}

TEST_F(CommandsTest, RestoreAndDeleteAskOnATerminalAndRefuseWithoutOne) {
    make_backup("Chrome_2025-01-31_08-05-09", "from the backup");
    const auto before = test::files_below(data);
    enum class Person { none, at_the_terminal, typing_only };  // the last: errors to a file
    // The text in said is looked for in the errors and also names the case when a check fails.
    struct Case {
        std::vector<std::string> arguments;
        Person person;
        std::vector<std::string> answers;
        int exit_code;
        const char* said;
    };
    // No case may change anything. With no answers at all the input has ended, so the program ends
    // the line of the question itself: hence the line break after "[y/N] " in that case only.
    const Case cases[] = {
        {{"restore", "--latest"}, Person::none, {}, 2, "Not restored: no one can answer here"},
        {{"delete", "Chrome_2025-01-31_08-05-09"},
         Person::none,
         {},
         2,
         "Not deleted: no one can answer"},
        {{"delete", "Chrome_2025-01-31_08-05-09"},
         Person::typing_only,
         {"y"},
         2,
         "Not deleted: no one can answer"},
        {{"restore", "--latest"}, Person::at_the_terminal, {"n"}, 2, "[y/N] Not restored.\n"},
        {{"restore", "--latest"}, Person::at_the_terminal, {""}, 2, "[y/N] Not restored.\n"},
        {{"restore", "--latest"}, Person::at_the_terminal, {}, 2, "[y/N] \nNot restored.\n"},
        {{"delete", "Chrome_2025-01-31_08-05-09"},
         Person::at_the_terminal,
         {"no"},
         2,
         "Not deleted.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        console.terminal = c.person != Person::none;
        // A question that goes to a file is not seen by the person typing, so the waiting "y" must
        // not count as an answer to it.
        console.err_to_a_file = c.person == Person::typing_only;
        console.answers = {c.answers.begin(), c.answers.end()};
        EXPECT_EQ(run(c.arguments), c.exit_code);
        EXPECT_NE(console.err_text.find(c.said), std::string::npos) << console.err_text;
        // Checked after each refusal: data folder and backup are as before, and the browser was
        // not closed for a restore that did not happen.
        EXPECT_EQ(test::files_below(data), before);
        EXPECT_EQ(test::names_in(saved_root),
                  std::vector<std::string>{"Chrome_2025-01-31_08-05-09"});
        EXPECT_EQ(browser.ends, 0);
    }
    // The loop leaves its last settings behind, so the terminal is set anew for the cases that go
    // ahead.
    console.terminal = true;
    console.err_to_a_file = false;
    // Yes is taken in either case, and written out as in the delete below.
    console.answers = {"Y"};
    ASSERT_EQ(run({"restore", "Chrome_2025-01-31_08-05-09"}), 0) << console.err_text;
    // The question names the backup, when it was made and what it replaces, so the person can see
    // what is about to be lost.
    EXPECT_NE(console.err_text.find("Restore Chrome_2025-01-31_08-05-09 (made 2025-01-31 "
                                    "08:05:09) in place of the Chrome User Data folder"),
              std::string::npos)
        << console.err_text;
    EXPECT_EQ(console.out_text, "Chrome_2025-01-31_08-05-09\n");
    EXPECT_EQ(test::read_file(data / "Local State"), "from the backup");
    // Closed once, after the yes: the refusals above left the count at 0.
    EXPECT_EQ(browser.ends, 1);
    console.answers = {"yes"};
    ASSERT_EQ(run({"delete", "Chrome_2025-01-31_08-05-09"}), 0) << console.err_text;
    EXPECT_TRUE(test::names_in(saved_root).empty());
}

TEST_F(CommandsTest, YesGoesAheadWithoutATerminal) {
    make_backup("Chrome_2025-01-31_08-05-09", "older");
    make_backup("Chrome_2025-02-01_08-05-09", "newer");
    // Neither of these backups has a manifest, and --yes still goes ahead with the newer one.
    ASSERT_EQ(run({"restore", "--latest", "--yes"}), 0) << console.err_text;
    EXPECT_EQ(console.out_text, "Chrome_2025-02-01_08-05-09\n");
    EXPECT_EQ(test::read_file(data / "Local State"), "newer");
    // The short form, given before the name. The exact text below shows that no question was
    // printed.
    ASSERT_EQ(run({"delete", "-y", "Chrome_2025-01-31_08-05-09"}), 0) << console.err_text;
    EXPECT_EQ(console.err_text, "Backup deleted\n");
    EXPECT_EQ(test::names_in(saved_root), std::vector<std::string>{"Chrome_2025-02-01_08-05-09"});
}

// A restore cut off in its swap, as by a crash: the data folder set aside, the complete copy
// of the backup beside it, both named in the journal. Every command puts the copy in place
// before it does anything else, as the window does at its start.
TEST_F(CommandsTest, EveryCommandFirstFinishesARestoreCutOffInItsSwap) {
    // Gives list and verify something to work on, and makes the scheduled backup below not due, as
    // this one is only moments old.
    ASSERT_EQ(run({"backup", "--quiet"}), 0) << console.err_text;
    const fs::path parent = data.parent_path();
    const fs::path previous = parent / "User Data.larkspan-previous";
    const fs::path restored = parent / "User Data.larkspan-restored";
    // Includes commands that only read, one that takes no backup and one that fails.
    const std::vector<std::string> commands[] = {
        {"list"},
        {"list", "--json"},
        {"verify"},
        {"prune", "--keep-last", "1"},
        {"prune", "--dry-run", "--keep-last", "1"},
        {"backup", "--scheduled", "--if-older-than", "1d"},  // not due
        {"schedule"},
        {"delete", "nothing", "--yes"},
    };
    for (const auto& arguments : commands) {
        SCOPED_TRACE(arguments[0] + " " + arguments.back());
        // Each round builds the same cut off swap again, as the command before it has finished the
        // last one.
        fs::remove_all(restored);
        test::write_file(restored / "Local State", "from the backup");
        // After this there is no data folder under its own name, as at the moment between the two
        // renames of a swap.
        fs::rename(data, previous);
        {
            // The block ends the journal object before the command opens the journal for itself.
            store::RestoreJournal journal(store::native_file_system(), data);
            // The copy is recorded before the swap. Both folders exist here, so each identity has
            // a value to take.
            journal.record_copy(*store::native_file_system().identity(restored, false));
            journal.record_swap(*store::native_file_system().identity(previous, false));
        }
        // The exit code is left unchecked because it differs: deleting "nothing" fails even though
        // the recovery worked.
        run(arguments);
        EXPECT_NE(console.err_text.find("Finished a restore that was cut off\n"), std::string::npos)
            << console.err_text;
        EXPECT_EQ(test::read_file(data / "Local State"), "from the backup");
        // The old data folder, the copy and the journal must all be gone from beside the data
        // folder.
        EXPECT_EQ(test::names_in(parent), std::vector<std::string>{"User Data"});
    }
    // The recovery happens once. A second start finds nothing to finish and says nothing.
    ASSERT_EQ(run({"list", "--quiet"}), 0);
    EXPECT_EQ(console.err_text, "") << "nothing left to recover";
}

TEST_F(CommandsTest, UsageErrorsSayWhyAndPointAtTheHelp) {
    EXPECT_EQ(run({"restore"}), 2);
    // The hint names the command that was typed, so its own help is one step away.
    EXPECT_EQ(console.err_text,
              "larkspan: name the backup to restore, or give --latest\n"
              "Try 'larkspan restore --help'.\n");
    EXPECT_EQ(console.out_text, "");
    // Help that was asked for is a result: it goes to standard output with exit 0, while a usage
    // error leaves that empty.
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(console.out_text.find("Exit codes:"), std::string::npos);
    EXPECT_EQ(run({"delete", "--help"}), 0);
    // With position 0, rfind looks only at the start of the text, so this checks what the help
    // begins with.
    EXPECT_EQ(console.out_text.rfind("Usage: larkspan delete NAME", 0), 0u);
}

}  // namespace
}  // namespace larkspan::cli
