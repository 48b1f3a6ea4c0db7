#include "core/backup_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/texts.h"
#include "store/error.h"
#include "store/manifest_file.h"
#include "store/native_file_system.h"
#include "support/fake_browser.h"
#include "support/quiet_job.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;

// A job that reports nowhere, with a browser that counts its ends.
struct CountedJob {
    NoProgress progress;
    StopSwitch stop;
    FakeBrowser browser;

    Job job() { return Job{progress, stop, browser}; }
};

class BackupServiceTest : public ::testing::Test {
  protected:
    BackupServiceTest() {
        write_file(data_folder / "Local State", "state");
        write_file(data_folder / "Default" / "Cookies", "cookies");
    }

    Places places() const {
        Places places;
        places.data_folder = data_folder;
        places.location_file = temp / "settings" / "backup_location.txt";
        places.default_backup_root = temp / "Default_Backups";
        places.run_log = temp / "state" / "larkspan.log";
        return places;
    }
    BackupService service() const { return BackupService(places(), store::native_file_system()); }

    TempDir temp;
    const fs::path data_folder = temp / "Local" / "User Data";
};

TEST_F(BackupServiceTest, TheBackupRootIsTheSavedOneOrTheDefaultAndSaysWhy) {
    struct Case {
        const char* what;
        std::optional<std::string> saved;  // the location file's bytes; nothing: no file
        bool saved_root_used;
        std::optional<store::LocationProblem> problem;
    };
    const fs::path saved_root = temp / "Elsewhere";
    const Case cases[] = {
        {"no location file", std::nullopt, false, std::nullopt},
        {"a saved place", "  " + saved_root.string() + "\n", true, std::nullopt},
        {"a blank file", " \n", false, std::nullopt},
        {"bytes that are not text", std::string("\xff\xfe\x00", 3), false,
         store::LocationProblem::not_text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(temp / "settings");
        if (c.saved) {
            write_file(places().location_file, *c.saved);
        }
        const BackupService read = service();
        EXPECT_EQ(read.backup_root(), c.saved_root_used ? saved_root : temp / "Default_Backups");
        EXPECT_EQ(read.saved_location_problem(), c.problem);
        // A root given for the run is taken as it is, the file unread.
        const BackupService given(places(), store::native_file_system(), temp / "Given");
        EXPECT_EQ(given.backup_root(), temp / "Given");
        EXPECT_EQ(given.saved_location_problem(), std::nullopt);
    }
}

TEST_F(BackupServiceTest, EveryCallThatUsesTheRootFirstChecksItAgainstTheDataFolder) {
    const BackupService inside(places(), store::native_file_system(), data_folder / "Backups");
    QuietJob quiet;
    const auto refused = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const store::Error& error) {
            return error.is<store::fault::RootOverlapsData>();
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { inside.list(); }));
    EXPECT_TRUE(refused([&] { inside.latest(); }));
    EXPECT_TRUE(refused([&] { inside.find("Chrome_2025-01-01_00-00-00"); }));
    EXPECT_TRUE(refused([&] { inside.plan_prune({.last = 1}); }));
    EXPECT_TRUE(refused([&] { inside.back_up(quiet.job()); }));
    EXPECT_TRUE(refused([&] { inside.moved_to(data_folder / "Default"); }));
    EXPECT_FALSE(fs::exists(data_folder / "Backups")) << "nothing is made inside the data folder";
    EXPECT_FALSE(fs::exists(places().location_file)) << "nor saved";
}

TEST_F(BackupServiceTest, TheNewestMadeIsTheProgramsOwnNeverOnePutThereByHand) {
    const BackupService at(places(), store::native_file_system(), temp / "Backups");
    EXPECT_EQ(at.newest_made(), std::nullopt) << "no root yet";
    QuietJob quiet;
    const fs::path made = at.back_up(quiet.job()).backup.path;
    write_file(temp / "Backups" / "zzz by hand" / "notes.txt", "mine");
    ASSERT_EQ(at.list().front().name, "zzz by hand") << "a folder by hand may sort first";
    const auto newest = at.newest_made();
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->path, made);
}

// A backup whose manifest cannot be trusted: the service asks, before anything is ended or
// changed, and restores unchecked only on a yes.
TEST_F(BackupServiceTest, ADamagedManifestIsRestoredOnlyWhenTheAnswerIsYes) {
    const BackupService at(places(), store::native_file_system(), temp / "Backups");
    QuietJob made;
    const store::Backup backup = at.back_up(made.job()).backup;
    fs::permissions(backup.path, fs::perms::owner_all, fs::perm_options::add);
    const fs::path manifest = backup.path / store::manifest_name();
    fs::permissions(manifest, fs::perms::owner_write, fs::perm_options::add);
    std::string text = read_file(manifest);
    text[text.size() - 2] ^= 1;  // a byte of its list: its hash no longer matches
    write_file(manifest, text);
    write_file(data_folder / "Default" / "Cookies", "newer cookies");
    const auto before = exact_tree(data_folder);

    struct Case {
        const char* what;
        std::optional<bool> answer;  // nothing: no one to ask
        bool restored;
    };
    const Case cases[] = {
        {"no one to ask", std::nullopt, false},
        {"no", false, false},
        {"yes", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CountedJob quiet;
        std::vector<UncheckedRestore> asked;
        const AskUnchecked ask = [&](const UncheckedRestore& question) {
            asked.push_back(question);
            return *c.answer;
        };
        RestoreResult result;
        bool refused = false;
        try {
            result = at.restore(backup, quiet.job(), c.answer ? ask : AskUnchecked{});
        } catch (const store::Error& error) {
            refused = error.is<store::fault::ManifestDamaged>();
        }
        EXPECT_EQ(refused, !c.answer);
        EXPECT_EQ(quiet.browser.ends, c.restored ? 1 : 0) << "nothing ended before a yes";
        if (c.answer) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].backup, backup.name);
            EXPECT_EQ(asked[0].problem, store::ManifestProblem::damaged);
            EXPECT_EQ(result.declined, !c.restored);
        }
        if (c.restored) {
            ASSERT_TRUE(result.previous);
            EXPECT_EQ(at.remove_set_aside(*result.previous), fs::path());
            result.previous.reset();  // lets the restore's claim go
            EXPECT_EQ(read_file(data_folder / "Default" / "Cookies"), "cookies");
            EXPECT_EQ(names_in(data_folder.parent_path()), std::vector<std::string>{"User Data"})
                << "the data folder from before is removed";
        } else {
            EXPECT_EQ(exact_tree(data_folder), before);
        }
    }
}

TEST_F(BackupServiceTest, AnAutomaticRunTakesNoBackupWhileTheBrowserRunsOrTheNewestIsYoung) {
    const BackupService at(places(), store::native_file_system(), temp / "Backups");
    CountedJob quiet;
    quiet.browser.running_now = true;
    BackupRequest closed_only;
    closed_only.if_browser_closed = true;
    closed_only.scheduled = true;
    EXPECT_EQ(at.run_backup(closed_only, quiet.job()).outcome, BackupRun::Outcome::browser_open);
    EXPECT_EQ(quiet.browser.ends, 0);
    EXPECT_TRUE(at.list().empty());

    quiet.browser.running_now = false;
    const BackupRun first = at.run_backup(closed_only, quiet.job());
    ASSERT_EQ(first.outcome, BackupRun::Outcome::backed_up);
    EXPECT_EQ(quiet.browser.ends, 0) << "a run that only takes a closed browser ends none";
    BackupRequest young;
    young.if_older_than = std::chrono::hours(1);
    young.scheduled = true;
    const BackupRun second = at.run_backup(young, quiet.job());
    EXPECT_EQ(second.outcome, BackupRun::Outcome::not_due);
    ASSERT_TRUE(second.newest);
    EXPECT_EQ(second.newest->path, first.made.backup.path);

    const auto runs = at.runs(10);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].outcome, store::RunOutcome::browser_open);
    EXPECT_EQ(runs[1].outcome, store::RunOutcome::backed_up);
    EXPECT_EQ(runs[1].backup, first.made.backup.name.string());
    EXPECT_EQ(runs[2].outcome, store::RunOutcome::not_due);
}

TEST(RecoveryNotices, EachOutcomeIsSaidWhereItBelongs) {
    using Kind = text::Notice::Kind;
    struct Case {
        const char* what;
        store::Recovery recovery;
        std::vector<Kind> kinds;
    };
    store::Recovery with_strangers(store::Recovery::Kind::none);
    with_strangers.strangers = {"/p/User Data.larkspan-previous"};
    const Case cases[] = {
        {"nothing", store::Recovery(store::Recovery::Kind::none), {}},
        {"undone", store::Recovery(store::Recovery::Kind::undone), {}},
        {"finished", store::Recovery(store::Recovery::Kind::finished), {Kind::status}},
        {"tidied", store::Recovery(store::Recovery::Kind::tidied), {Kind::status}},
        {"unclear",
         store::Recovery(store::Recovery::Kind::unclear,
                         store::CutOffSituation::copy_not_put_in_place, "/p/x"),
         {Kind::error}},
        {"folders left alone", with_strangers, {Kind::warning}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Kind> kinds;
        for (const auto& notice : text::recovery_notices(c.recovery)) {
            kinds.push_back(notice.kind);
            EXPECT_FALSE(notice.text.empty());
        }
        EXPECT_EQ(kinds, c.kinds);
    }
}

}  // namespace
}  // namespace larkspan::test
