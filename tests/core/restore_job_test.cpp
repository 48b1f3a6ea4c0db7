#include <map>
#include <thread>

#include "support/core_fixture.h"
#include "support/file_times.h"
#include "support/hold_point.h"
#include "support/made_backup.h"
#include "support/time_zone.h"
#include "support/tree_contents.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Kind = FakeDialogs::Kind;
using Call = FakeDialogs::Call;

class RestoreJobTest : public CoreTest {
  protected:
    void SetUp() override {
        make_profile();
        write_file(data_folder / "Default" / "Extra since the backup", "gone after a restore");
        write_file(backup_root / older / "Default" / "Cookies", "older cookies");
        write_file(backup_root / older / "Local State", "older state");
        write_file(backup_root / newer / "Default" / "Cookies", "newer cookies");
        fs::create_directories(backup_root / newer / "Default" / "Cache");
    }

    void expect_restored_from(const char* backup) {
        ASSERT_TRUE(wait_idle());
        EXPECT_EQ(view.status, "Restore complete");
        EXPECT_EQ(view.progress, 100);
        EXPECT_EQ(shell.browser_ends, 1);
        EXPECT_EQ(files_below(data_folder), files_below(backup_root / backup));
        EXPECT_TRUE(dialogs.calls.empty());
    }

    const char* older = "Chrome_2024-01-01_00-00-00";
    const char* newer = "Chrome_2025-01-01_00-00-00";
};

TEST_F(RestoreJobTest, RestoreSelectedReplacesTheDataFolderWholesale) {
    start();
    const auto listed = rows();
    select_row(1);  // the older one
    click(Button::restore_selected);
    expect_restored_from(older);
    EXPECT_FALSE(fs::exists(data_folder / "Default" / "Extra since the backup"));
    settle();
    EXPECT_EQ(view.rows, listed) << "a restore does not change the list";
}

TEST_F(RestoreJobTest, RestoreLatestTakesTheNewest) {
    start();
    click(Button::restore_latest);
    expect_restored_from(newer);
    EXPECT_TRUE(fs::is_directory(data_folder / "Default" / "Cache"));
    EXPECT_FALSE(fs::exists(data_folder / "Local State"));
}

TEST_F(RestoreJobTest, RestoreLatestFirstAsksWhichBackupItWouldPutInPlace) {
    // Whatever sorts first is the latest: a folder put there by hand, a name stamped in a
    // time zone ahead of today's. The user sees which before the data folder is replaced.
    make_profile();
    const auto before = files_below(data_folder);
    answer_restore = false;
    const auto ask = [this](bool answer) {
        dialogs.calls.clear();
        dialogs.answers = {answer};
        click(Button::restore_latest);
        EXPECT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls.at(0).kind, Kind::question);
        EXPECT_EQ(dialogs.calls.at(0).title, "Restore Latest");
        return dialogs.calls.at(0).text;
    };
    write_file(backup_root / "notes" / "todo.txt", "mine");
    start();
    EXPECT_EQ(ask(false).rfind("Restore notes (put there by hand) in place of the Chrome User "
                               "Data folder ",
                               0),
              0u);
    fs::remove_all(backup_root / "notes");
    write_file(backup_root / "Chrome_2099-01-01_00-00-00" / "Local State", "future");
    EXPECT_EQ(ask(false).rfind("Restore Chrome_2099-01-01_00-00-00 (made 2099-01-01 00:00:00) in "
                               "place of the Chrome User Data folder ",
                               0),
              0u);
    EXPECT_FALSE(app->busy()) << "no is no: nothing starts";
    EXPECT_EQ(shell.browser_ends, 0);
    EXPECT_EQ(files_below(data_folder), before);

    ask(true);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(read_file(data_folder / "Local State"), "future");
}

TEST_F(RestoreJobTest, RestoreSelectedFirstAsksNamingTheBackupAndWhenItWasMade) {
    // Three hours east of UTC. The backup's name was stamped on another clock: the question
    // gives the moment its manifest records, in local time now.
    const ScopedTimeZone zone("XST-3");
    const std::string made = back_up_at(data_folder, backup_root,
                                        std::chrono::sys_days{std::chrono::year{2025} / 6 / 1} +
                                            std::chrono::hours{6} + std::chrono::minutes{30});
    const char* renamed = "Chrome_2025-06-01_12-00-00";
    fs::rename(backup_root / made, backup_root / renamed);
    write_file(data_folder / "Local State", "changed since");
    const auto before = files_below(data_folder);
    answer_restore = false;
    start();
    ASSERT_EQ(rows().at(0).rfind(renamed, 0), 0u) << "the newest by its true moment";
    select_row(0);
    // Its profiles are known: it asks what of it, the whole data folder first.
    dialogs.chosen = {std::nullopt};
    click(Button::restore_selected);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, Kind::choice);
    EXPECT_EQ(dialogs.calls[0].title, "Restore Selected");
    EXPECT_EQ(dialogs.calls[0].text.rfind("What should be restored from Chrome_2025-06-01_12-00-00 "
                                          "(made 2025-06-01 09:30:00) into the Chrome User Data "
                                          "folder ",
                                          0),
              0u)
        << dialogs.calls[0].text;
    EXPECT_FALSE(app->busy()) << "no is no: nothing starts";
    EXPECT_EQ(shell.browser_ends, 0);
    EXPECT_EQ(files_below(data_folder), before);

    dialogs.calls.clear();
    dialogs.chosen = {0};
    select_row(0);
    click(Button::restore_selected);
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(view.status, "Restore complete");
    EXPECT_EQ(read_file(data_folder / "Local State"),
              read_file(backup_root / renamed / "Local State"));
}

TEST_F(RestoreJobTest, AMissingDataFolderIsCreated) {
    fs::remove_all(local_app_data);
    start();
    click(Button::restore_latest);
    expect_restored_from(newer);
}

TEST_F(RestoreJobTest, NothingToRestoreWarnsAndStartsNoJob) {
    struct Case {
        Button button;
        bool empty_root;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {Button::restore_selected, false, "No Selection", "Select a backup first."},
        {Button::restore_latest, true, "No Backups", "No backups found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.empty_root) {
            fs::remove_all(backup_root);
        }
        start();
        dialogs.calls.clear();
        click(c.button);
        EXPECT_EQ(dialogs.calls, (std::vector<Call>{{Kind::warning, c.title, c.text}}));
        EXPECT_FALSE(app->busy());
        stop();
    }
    EXPECT_EQ(shell.browser_ends, 0);
    EXPECT_TRUE(fs::exists(data_folder / "Default" / "Extra since the backup"));
}

TEST_F(RestoreJobTest, AVanishedBackupLeavesTheDataFolderUntouched) {
    start();
    select_row(0);
    shell.hold_browser();
    click(Button::restore_selected);
    ASSERT_TRUE(wait_for([this] { return shell.browser_end_waiting(); }));
    fs::remove_all(backup_root / newer);  // between the click and the copy
    shell.release_browser();
    ASSERT_TRUE(wait_idle());
    const auto errors = wait_errors();
    EXPECT_EQ(view.status, "Restore failed");
    EXPECT_EQ(view.progress, 0);
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(errors[0].title, "Restore Failed");
    EXPECT_EQ(errors[0].text.rfind("An error occurred.\n\n", 0), 0u);
    EXPECT_NE(errors[0].text.find(newer), std::string::npos) << "names the missing folder";
    EXPECT_EQ(read_file(data_folder / "Default" / "Extra since the backup"),
              "gone after a restore");
    EXPECT_TRUE(view.all_enabled(true));
}

TEST_F(RestoreJobTest, DamageIsNamedAndADamagedManifestRestoresOnlyWhenTheUserAgrees) {
    start();
    click(Button::backup);
    ASSERT_TRUE(wait_idle());
    ASSERT_EQ(view.status, "Backup complete");
    const fs::path made = backup_root / names_in(backup_root).back();  // sorts last: today
    const auto before = files_below(data_folder);
    // Writes into the backup as someone with a file manager would, keeping the file's time.
    const auto write_inside = [](const fs::path& file, const std::string& content) {
        const auto times = file_times(file);
        fs::permissions(file.parent_path(), fs::perms::owner_write, fs::perm_options::add);
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        write_file(file, content);
        set_file_times(file, times);
    };
    std::string cookies = read_file(made / "Default" / "Cookies");
    cookies[0] ^= 0x01;
    write_inside(made / "Default" / "Cookies", cookies);
    write_file(data_folder / "Local State", "changed since");
    const auto changed = files_below(data_folder);

    ASSERT_EQ(rows().size(), 3u) << "the redraw after the backup is done";
    select_row(0);
    click(Button::restore_selected);
    ASSERT_TRUE(wait_idle());
    const auto errors = wait_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Restore Failed");
    EXPECT_NE(errors[0].text.find("1 file of the backup is damaged, so the data folder was not "
                                  "changed:"),
              std::string::npos)
        << errors[0].text;
    EXPECT_NE(errors[0].text.find("Cookies"), std::string::npos) << errors[0].text;
    EXPECT_EQ(files_below(data_folder), changed);

    // The manifest cut short: the user is asked, and No changes nothing.
    const fs::path manifest = made / ".larkspan-manifest";
    write_inside(manifest, read_file(manifest).substr(0, 40));
    write_inside(made / "Default" / "Cookies", before.at("Default/Cookies"));
    dialogs.calls.clear();
    dialogs.answers = {false};
    click(Button::restore_selected);
    ASSERT_TRUE(wait_idle());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, Kind::question);
    EXPECT_EQ(dialogs.calls[0].title, "Damaged Manifest");
    EXPECT_NE(dialogs.calls[0].text.find(made.filename().string()), std::string::npos);
    EXPECT_EQ(files_below(data_folder), changed);
    EXPECT_EQ(shell.browser_ends, 2) << "the backup and the first restore: none for a No";

    dialogs.calls.clear();
    dialogs.answers = {true};
    click(Button::restore_selected);
    ASSERT_TRUE(wait_for([this] { return view.status == "Restore complete"; }));
    ASSERT_TRUE(wait_idle());
    EXPECT_EQ(files_below(data_folder), before) << "restored unchecked, without the manifest";

    // Closed while the manifest is read: once the user has said stop and close, the
    // question is not asked, and no restore starts.
    HoldPoint reading;
    // The job's read: the question before it names the backup from the window's thread.
    const std::thread::id window_thread = std::this_thread::get_id();
    disk->set_before_call([&](const CallRecord& call) {
        if (call.path.filename() == ".larkspan-manifest" &&
            std::this_thread::get_id() != window_thread) {
            reading.pass();
        }
    });
    reading.hold();
    dialogs.calls.clear();
    click(Button::restore_selected);
    ASSERT_TRUE(wait_for([&] { return reading.waiting(); }));
    dialogs.answers = {true, true};  // stop and close; and yes, were it asked again
    EXPECT_FALSE(app->may_close());
    reading.release();
    ASSERT_TRUE(wait_idle());
    settle();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, "Quit");
    EXPECT_EQ(shell.browser_ends, 3) << "none for the restore that was not asked";
    EXPECT_FALSE(view.open);
}

TEST_F(RestoreJobTest, ABackupRootInsideTheDataFolderIsNotUsed) {
    const fs::path inner_root = data_folder / "Backups";
    write_file(inner_root / "Chrome_2025-01-01_00-00-00" / "Local State", "inner");
    write_file(location_file, inner_root.string());
    start();
    ASSERT_EQ(wait_errors().size(), 1u) << "said at start-up";
    EXPECT_TRUE(rows().empty());
    dialogs.calls.clear();
    click(Button::restore_latest);
    const auto errors = wait_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text.rfind("Could not read the backup folder.\n\n", 0), 0u);
    EXPECT_FALSE(app->busy()) << "no job started";
    EXPECT_EQ(read_file(data_folder / "Default" / "Extra since the backup"),
              "gone after a restore");
    EXPECT_EQ(read_file(inner_root / "Chrome_2025-01-01_00-00-00" / "Local State"), "inner");
}

}  // namespace
}  // namespace larkspan::test
