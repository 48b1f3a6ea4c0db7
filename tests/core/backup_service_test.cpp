/*
 * Exercises the backup service directly, without a window: which root it uses, what it refuses,
 * and how backups, restores, prunes and scheduled runs behave when the disk fails or another
 * program works in the same root. Most tests make backups of a small data folder in a temporary
 * directory, then compare whole trees or listings before and after. A second program is played by
 * a second service on the same root, often called from a hook in a fault-injecting file system so
 * that it cuts in at an exact moment. The last tests cover the notices after a recovery and the
 * question a scheduled run asks.
 */
#include "core/backup_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/schedule_file.h"
#include "core/texts.h"
#include "store/backup/manifest_file.h"
#include "store/backup/work_folders.h"
#include "store/fault/error.h"
#include "store/fs/native_file_system.h"
#include "support/fake_browser.h"
#include "support/fault_file_system.h"
#include "support/made_backup.h"
#include "support/quiet_job.h"
#include "support/second_names.h"
#include "support/sweep_trees.h"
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

    // The job works on this object's own browser, so its counts can be read after the run; the
    // object has to outlive the job.
    Job job() { return Job{progress, stop, browser}; }
};

// Holds a data folder of two small files, and hands out the paths for a service. Tests that need a
// root of their own pass one to the constructor and so leave the location file out of play.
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
        // Differs from the \"Backups\" folder most tests pass themselves, so a root that came from
        // the default cannot be mistaken for a given one.
        places.default_backup_root = temp / "Default_Backups";
        places.run_log = temp / "state" / "larkspan.log";
        return places;
    }
    // No root is passed, so it is settled by the location file or, failing that, by the default.
    BackupService service() const { return BackupService(places(), store::native_file_system()); }

    TempDir temp;
    // Built from `temp`, so it has to stay declared after it: members are initialised in the order
    // of their declaration.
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
    // The saved place has spaces before it and a newline after it, which must be trimmed off. A
    // blank file counts as none saved and is no problem, unlike bytes that are not text. That last
    // string is given its length of 3, since its zero byte would otherwise end it after 2.
    const Case cases[] = {
        {"no location file", std::nullopt, false, std::nullopt},
        {"a saved place", "  " + saved_root.string() + "\n", true, std::nullopt},
        {"a blank file", " \n", false, std::nullopt},
        {"bytes that are not text", std::string("\xff\xfe\x00", 3), false,
         store::LocationProblem::not_text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes away the file of the case before, so that a case without one really has none.
        fs::remove_all(temp / "settings");
        if (c.saved) {
            write_file(places().location_file, *c.saved);
        }
        const BackupService read = service();
        EXPECT_EQ(read.backup_root(), c.saved_root_used ? saved_root : temp / "Default_Backups");
        EXPECT_EQ(read.saved_location_problem(), c.problem);
        // A root given for the run is taken as it is, the file unread.
        const BackupService given(places(), store::native_file_system(), temp / "Given");
        // The location file of the case is still there, even the unreadable one, yet neither its
        // path nor its problem may show.
        EXPECT_EQ(given.backup_root(), temp / "Given");
        EXPECT_EQ(given.saved_location_problem(), std::nullopt);
    }
}

TEST_F(BackupServiceTest, EveryCallThatUsesTheRootFirstChecksItAgainstTheDataFolder) {
    // Making the service with a root inside the data folder does not throw; the refusal comes with
    // each call below.
    const BackupService inside(places(), store::native_file_system(), data_folder / "Backups");
    QuietJob quiet;
    // True for the overlap error alone. Another store error gives false, as does a call that
    // returns, so a call refused for the wrong reason fails the test too.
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
    // Here the folder to move to lies inside the data folder as well, and the refusal must come
    // before the location file is written.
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
    // The list runs from the last name to the first, and \"zzz\" sorts after \"Chrome\", so its
    // front is no proof of being the newest backup.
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
    // Owner rights are added to the folder and the manifest so that the rewrite below works
    // whatever permissions the backup left on them.
    fs::permissions(backup.path, fs::perms::owner_all, fs::perm_options::add);
    const fs::path manifest = backup.path / store::manifest_name();
    fs::permissions(manifest, fs::perms::owner_write, fs::perm_options::add);
    std::string text = read_file(manifest);
    // Flipping the lowest bit changes the byte but not the length, as '0' turning into '1' would,
    // so the size of the manifest gives nothing away.
    text[text.size() - 2] ^= 1;  // a byte of its list: its hash no longer matches
    write_file(manifest, text);
    // The live data must differ from the backup, or a restore could not be told from no restore at
    // all.
    write_file(data_folder / "Default" / "Cookies", "newer cookies");
    const auto before = exact_tree(data_folder);

    struct Case {
        const char* what;
        std::optional<bool> answer;  // nothing: no one to ask
        bool restored;
    };
    // The order matters: the first two cases compare the data folder with `before`, and the last
    // one replaces its contents.
    const Case cases[] = {
        {"no one to ask", std::nullopt, false},
        {"no", false, false},
        {"yes", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CountedJob quiet;
        std::vector<UncheckedRestore> asked;
        // Reads the answer without checking for one, which holds because the call below passes
        // this question on only when the case has an answer.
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
        // Three ways out: with no one to ask the restore throws, a no returns normally with
        // `declined` set, and a yes restores.
        EXPECT_EQ(refused, !c.answer);
        EXPECT_EQ(quiet.browser.ends, c.restored ? 1 : 0) << "nothing ended before a yes";
        if (c.answer) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].backup, backup.name);
            EXPECT_EQ(asked[0].problem, store::ManifestProblem::damaged);
            EXPECT_EQ(result.declined, !c.restored);
        }
        if (c.restored) {
            // A restore keeps the data folder from before beside the new one until it is removed.
            // That has to happen, and the claim be let go, before the parent folder is listed,
            // where \"User Data\" must be the one name left.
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
    // With the browser open this request must come back as an outcome, not as an error, and must
    // not end the browser to get its way.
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
    // The backup made a moment ago is far younger than an hour, so the run is not due and names
    // that backup as the reason.
    young.if_older_than = std::chrono::hours(1);
    young.scheduled = true;
    const BackupRun second = at.run_backup(young, quiet.job());
    EXPECT_EQ(second.outcome, BackupRun::Outcome::not_due);
    ASSERT_TRUE(second.newest);
    EXPECT_EQ(second.newest->path, first.made.backup.path);

    // Oldest first. The runs that took no backup are recorded as well, so three runs give three
    // records although one backup was made.
    const auto runs = at.runs(10);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].outcome, store::RunOutcome::browser_open);
    EXPECT_EQ(runs[1].outcome, store::RunOutcome::backed_up);
    EXPECT_EQ(runs[1].backup, first.made.backup.name.string());
    EXPECT_EQ(runs[2].outcome, store::RunOutcome::not_due);
}

// The new backup's name is made but the disk does not confirm it (the flush of the backup
// root fails): the backup fails, stays whole, is not pruned after, and, as its record says
// after a restart too, no later backup links to it.
TEST_F(BackupServiceTest, ABackupTheDiskDoesNotConfirmFailsAndIsNeitherPrunedAfterNorLinkedTo) {
    const fs::path root = temp / "Backups";
    const BackupService at(places(), store::native_file_system(), root);
    CountedJob quiet;
    const fs::path older = at.back_up(quiet.job()).backup.path;
    // Fails from the first flush of the root's entries onwards, so trying again does not help.
    // Flushes of other folders still work, which lets the copy itself finish.
    FaultFileSystem failing(store::native_file_system(),
                            {.nth = 1, .kind = Call::flush_entries, .path = root, .onwards = true});
    BackupRequest pruning;
    // Had the run gone on to prune, keeping one backup would have removed the older one.
    pruning.keep.last = 1;
    fs::path unconfirmed;
    try {
        BackupService(places(), failing, root).run_backup(pruning, quiet.job());
        ADD_FAILURE() << "reported as done";
    } catch (const store::Error& error) {
        // The error carries the path of the backup, the only way for the caller to learn which one
        // is in doubt.
        const auto* fault = error.as<store::fault::BackupNotConfirmed>();
        ASSERT_NE(fault, nullptr) << error.what();
        unconfirmed = fault->backup;
    }
    EXPECT_TRUE(fs::exists(older)) << "no prune after a backup that failed";
    const auto listed = at.list();
    ASSERT_EQ(listed.size(), 2u);
    // The list starts with the newest, so the unconfirmed backup comes before the older one.
    EXPECT_EQ(listed[0].path, unconfirmed) << "kept";
    EXPECT_EQ(backup_files(unconfirmed), files_below(data_folder)) << "whole";

    // The next start, and the next backup.
    const BackupService restarted(places(), store::native_file_system(), root);
    const BackupResult next = restarted.back_up(quiet.job());
    // A new service knows nothing of the failure except what is on the disk, so the doubt must
    // have been recorded there.
    ASSERT_TRUE(next.not_linked);
    EXPECT_EQ(next.not_linked->name, unconfirmed.filename());
    EXPECT_EQ(next.not_linked->why, NotLinked::Why::unconfirmed);
    // \"Local State\" has not changed between the two backups, so it could have been shared by a
    // link; it must be a file of its own.
    EXPECT_FALSE(same_file(unconfirmed / "Local State", next.backup.path / "Local State"));
}

// A deletion or a prune while a restore or a verify reads the backup, in this program or
// another: the backup stays whole, and the refusal says who reads it. Each is tried at the
// job's first read of one of the backup's files.
TEST_F(BackupServiceTest, NoBackupIsRemovedWhileARestoreOrAVerifyReadsIt) {
    const fs::path root = temp / "Backups";
    QuietJob made;
    // Plays the other program. It works on the native file system and not on the hooked one, so
    // its calls inside the hook do not set the hook off again.
    const BackupService plain(places(), store::native_file_system(), root);
    const store::Backup older = plain.back_up(made.job()).backup;
    write_file(data_folder / "Local State", "changed");
    const store::Backup newer = plain.back_up(made.job()).backup;
    const Tree older_before = exact_tree(older.path);
    struct Case {
        const char* what;
        std::function<void(const BackupService& service, const Job& job)> reads;
        const char* said;
    };
    const Case cases[] = {
        {"a restore",
         [&](const BackupService& service, const Job& job) {
             // The result holds the restore's claim; resetting it at once keeps that claim from
             // lasting beyond the case.
             service.restore(older, job).previous.reset();
         },
         "a restore copies it"},
        {"a verify",
         [&](const BackupService& service, const Job& job) { service.verify(older, job); },
         "a verify checks it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultFileSystem disk(store::native_file_system());
        disk.calls_at_once = 1;  // one copying thread: the hook runs on it alone
        bool tried = false;
        disk.set_before_call([&](const CallRecord& call) {
            // Its files, not its manifest, which a restore reads before it starts.
            if (tried || call.kind != Call::read ||
                call.path.native().find(older.path.native()) != 0 ||
                call.path.filename() == store::manifest_name()) {
                return;
            }
            // Set before the attempts, so that they are made once per case, at the first read that
            // qualifies.
            tried = true;
            // As another program would, on its own handles.
            try {
                plain.delete_backup(older, made.job());
                ADD_FAILURE() << "deleted while read";
            } catch (const store::Error& error) {
                EXPECT_TRUE(error.is<store::fault::BackupBeingRead>()) << error.what();
                EXPECT_NE(text::describe(error).find(c.said), std::string::npos)
                    << text::describe(error);
            }
            // The plan picks the older backup, since one is to be kept and the newer one is it.
            // Where the deletion throws, the prune passes over a backup in use and returns without
            // it among the removed.
            const PrunePlan plan = plain.plan_prune({.last = 1});
            EXPECT_TRUE(plain.prune(plan, made.job()).removed.empty()) << "kept while read";
        });
        const BackupService reading(places(), disk, root);
        QuietJob quiet;
        c.reads(reading, quiet.job());
        // Without this a job that never read a file of the backup would pass with nothing tried.
        EXPECT_TRUE(tried);
        EXPECT_EQ(exact_tree(older.path), older_before) << "whole";
    }
    // Once no one reads it, it goes.
    EXPECT_NO_THROW(plain.delete_backup(older, made.job()));
    EXPECT_EQ(plain.list().size(), 1u);
    EXPECT_EQ(plain.list().front().name, newer.name);
}

// Two prunes at once, in two programs: a backup the other removes, or has removed, is not
// there for this one, neither removed by it nor a failure; together they remove each once.
TEST_F(BackupServiceTest, TwoPrunesAtOnceRemoveEachBackupOnceAndNeitherFails) {
    const fs::path root = temp / "Backups";
    const BackupService at(places(), store::native_file_system(), root);
    // Starts from an empty root each time, with backups dated 1, 2 and 3 March 2025. names[2] is
    // therefore the one a rule of one backup keeps, and names[1] and names[0] are to go.
    const auto lay_out = [&] {
        clear(root);
        std::vector<std::string> names;
        for (int day = 1; day <= 3; ++day) {
            names.push_back(back_up_at(data_folder, root,
                                       std::chrono::sys_days{std::chrono::year{2025} / 3 / day}));
        }
        return names;  // oldest first
    };
    QuietJob quiet;
    const KeepRules newest_only{.last = 1};
    const auto names_of = [](const PruneResult& result) {
        std::vector<std::string> names;
        for (const auto& backup : result.removed) {
            names.push_back(backup.name.string());
        }
        return names;
    };

    // The other's plan was made before this one removed anything.
    auto names = lay_out();
    // Planned while all three backups exist and used after two of them are gone, so each entry in
    // it is out of date.
    const PrunePlan late = at.plan_prune(newest_only);
    // Removal goes from newer to older: 2 March before 1 March.
    EXPECT_EQ(names_of(at.prune(at.plan_prune(newest_only), quiet.job())),
              (std::vector<std::string>{names[1], names[0]}));
    PruneResult second;
    EXPECT_NO_THROW(second = at.prune(late, quiet.job()));
    EXPECT_TRUE(second.removed.empty()) << "nothing was left for it";

    // The other runs whole while this one is about to take its first backup away.
    names = lay_out();
    FaultFileSystem disk(store::native_file_system());
    std::optional<PruneResult> other;
    // The first rename is this prune setting names[1] aside. The other prune then runs to its end
    // inside the hook, through `at` on the native file system, so it does not come back here.
    disk.set_before_call([&](const CallRecord& call) {
        if (!other && call.kind == Call::rename) {
            other = at.prune(at.plan_prune(newest_only), quiet.job());
        }
    });
    const BackupService first(places(), disk, root);
    PruneResult result;
    EXPECT_NO_THROW(result = first.prune(first.plan_prune(newest_only), quiet.job()));
    ASSERT_TRUE(other);
    // The work is split: the other finds names[1] in this prune's hands and takes names[0]; this
    // one then finishes names[1] and finds names[0] gone. Neither reports what the other removed.
    EXPECT_EQ(names_of(result), std::vector<std::string>{names[1]});
    EXPECT_EQ(names_of(*other), std::vector<std::string>{names[0]});
    EXPECT_EQ(names_in(root), std::vector<std::string>{names[2]}) << "no leftover either";
}

// A backup that became a link since it was listed (a row still shows it): neither deleted
// nor restored through, the folder it leads to left as it was.
TEST_F(BackupServiceTest, ABackupReplacedByALinkIsNeitherDeletedNorRestoredThrough) {
    const fs::path root = temp / "Backups";
    const fs::path elsewhere = temp / "elsewhere";
    make_sweep_profile(elsewhere, "kept");
    const Tree before = exact_tree(elsewhere);
    const BackupService service(places(), store::native_file_system(), root);
    QuietJob quiet;
    const store::Backup listed = service.back_up(quiet.job()).backup;
    // Frees the path for the link, while `listed` still describes the backup that stood there.
    clear(listed.path);
    if (!try_create_directory_link(elsewhere, listed.path)) {
        GTEST_SKIP() << "this system does not allow symbolic links here";
    }
    // Only the error for a missing backup counts: what stands at the path now is not the backup
    // that was listed.
    const auto refused = [](const auto& operation) {
        try {
            operation();
        } catch (const store::Error& error) {
            return error.is<store::fault::BackupMissing>();
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { (void)service.restore(listed, quiet.job()); }));
    EXPECT_TRUE(refused([&] { (void)service.restore_profile(listed, "Default", quiet.job()); }));
    EXPECT_TRUE(refused([&] { service.delete_backup(listed, quiet.job()); }));
    // The link itself stays too; a deletion must take away neither it nor what it leads to.
    EXPECT_TRUE(fs::is_symlink(listed.path));
    EXPECT_EQ(exact_tree(elsewhere), before);
    EXPECT_EQ(read_file(data_folder / "Default" / "Cookies"), "cookies");
}

// The data folder mounted a second time in the backup folder, under a backup's name, and a
// link there to the data folder: neither is a backup, so a backup's prune goes around them
// rather than failing on the live data, and neither can be chosen for a restore.
TEST_F(BackupServiceTest, ThePruneAfterABackupGoesAroundTheDataFolderUnderAnotherName) {
    const fs::path root = temp / "Backups";
    std::vector<std::string> made;
    for (int day = 1; day <= 2; ++day) {
        made.push_back(back_up_at(data_folder, root,
                                  std::chrono::sys_days{std::chrono::year{2025} / 3 / day}));
    }
    // The name and the \"Local State\" file make this folder look like a backup. It is dated after
    // both real ones, so a prune that counted it would meet it before them.
    const fs::path mounted = root / "Chrome_2025-03-03_00-00-00";
    write_file(mounted / "Local State", "state");
    // May fail where links are not allowed. The test then goes on with the mounted folder alone,
    // and the checks in the loop hold either way.
    const bool linked = try_create_directory_link(data_folder, root / "Chrome_2025-03-04_00-00-00");
    // Gives the data folder a second name without a real mount: to a service on this file system
    // the two paths are one folder.
    SecondNames disk(store::native_file_system(), {{mounted, data_folder}});
    const BackupService service(places(), disk, root);
    for (const auto& backup : service.list()) {
        EXPECT_NE(backup.path, mounted);
        EXPECT_NE(backup.name, "Chrome_2025-03-04_00-00-00");
    }
    EXPECT_FALSE(service.find(mounted.filename()));
    QuietJob quiet;
    BackupRequest newest_only;
    newest_only.keep.last = 1;
    const BackupRun run = service.run_backup(newest_only, quiet.job());
    // A prune that fails after a good backup is handed back in the result and not thrown, so it is
    // thrown again here to get its text.
    if (run.prune_failure) {
        try {
            std::rethrow_exception(run.prune_failure);
        } catch (...) {
            ADD_FAILURE() << "the prune failed: " << text::describe_current_failure();
        }
    }
    std::vector<std::string> removed;
    for (const auto& backup : run.pruned.removed) {
        removed.push_back(backup.name.string());
    }
    // The backup just made carries today's date and is the one kept, so both of March 2025 go, the
    // newer first.
    EXPECT_EQ(removed, (std::vector<std::string>{made[1], made[0]}));
    EXPECT_TRUE(fs::exists(mounted / "Local State"));
    // Named by its path, as a row drawn before it was mounted would: still never deleted.
    try {
        // Goes past the list, which would have left this folder out, so the deletion has to notice
        // the overlap by itself.
        service.delete_backup(service.backup_at(mounted), quiet.job());
        ADD_FAILURE() << "the data folder was deleted";
    } catch (const store::Error& error) {
        EXPECT_TRUE(error.is<store::fault::BackupOverlapsData>()) << text::describe(error);
    }
    EXPECT_TRUE(fs::exists(mounted / "Local State"));
    if (linked) {
        EXPECT_TRUE(fs::is_symlink(root / "Chrome_2025-03-04_00-00-00"));
    }
    EXPECT_EQ(read_file(data_folder / "Default" / "Cookies"), "cookies");
}

TEST(RecoveryNotices, EachOutcomeIsSaidWhereItBelongs) {
    using Kind = text::Notice::Kind;
    struct Case {
        const char* what;
        store::Recovery recovery;
        std::vector<Kind> kinds;
    };
    // Nothing was recovered, yet folders unknown to the journal were found: the warning must not
    // depend on the kind of recovery.
    store::Recovery with_strangers(store::Recovery::Kind::none);
    with_strangers.not_in_journal = {"/p/User Data.larkspan-previous"};
    // An undone change is passed over in silence like no change at all; a finished or tidied one
    // is worth a status line, and an unclear one an error.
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
        for (const auto& notice : text::recovery_notices(c.recovery, google_chrome())) {
            kinds.push_back(notice.kind);
            EXPECT_FALSE(notice.text.empty());
        }
        EXPECT_EQ(kinds, c.kinds);
    }
}

}  // namespace
}  // namespace larkspan::test

namespace larkspan::test {
namespace {

// Answers every notification as told, and keeps them.
class FakeNotifier final : public platform::Notifier {
  public:
    // Answers at once and ignores the stop token, so a scheduled run never waits here.
    platform::NotificationReply show(const platform::Notification& notification,
                                     std::stop_token) override {
        shown.push_back(notification);
        return reply;
    }
    platform::NotificationReply reply;
    std::vector<platform::Notification> shown;
};

// A scheduled run with the browser open and a backup due asks; what it could not ask the
// window says at its start, once; "Back up now" ends the browser and starts it again even
// where the job would leave it closed.
TEST_F(BackupServiceTest, AScheduledRunAsksWhenDueAndTheWindowSaysWhatItCouldNotAsk) {
    Places at = places();
    at.schedule_file = temp / "settings" / "schedule.txt";
    at.warning_marker = temp / "state" / "warned.txt";
    at.notice_record = temp / "state" / "notices.txt";
    const fs::path root = temp / "Backups";
    // Taken once, so that the ages below and the later calls are measured from the same moment.
    const auto now = std::chrono::system_clock::now();
    // At 72 hours the newest backup is well past the 23 hours of the request, so one is due. The
    // time is cut to whole seconds, the precision of a backup's name.
    back_up_at(data_folder, root,
               std::chrono::time_point_cast<std::chrono::seconds>(now - std::chrono::hours{72}));
    save_schedule(
        store::native_file_system(), at.schedule_file,
        {{ScheduleInterval::daily, {}}, ScheduleVia::systemd, now - std::chrono::hours{50}});
    const BackupService service(at, store::native_file_system(), root);
    BackupRequest request;
    // With the browser open this condition stops the run, which is what leads to the question
    // being asked.
    request.if_browser_closed = true;
    request.if_older_than = std::chrono::hours{23};
    request.scheduled = true;
    CountedJob counted;
    counted.browser.running_now = true;
    FakeNotifier notifier;

    // The notification cannot be shown, so the run ends without a backup and its reason has to
    // reach the window, word for word in brackets.
    notifier.reply = {platform::NotificationReply::Kind::unavailable, {}, "no service here"};
    EXPECT_EQ(service.run_scheduled(request, counted.job(), notifier).run.outcome,
              BackupRun::Outcome::browser_open);
    ASSERT_EQ(notifier.shown.size(), 1u);
    const auto warning = service.take_startup_warning(now);
    ASSERT_TRUE(warning);
    EXPECT_NE(warning->text.find("no notification could ask you for one (no service here)"),
              std::string::npos)
        << warning->text;
    // Taking the warning uses it up, so a second start with the same record says nothing.
    EXPECT_FALSE(service.take_startup_warning(now)) << "said once";

    notifier.reply = {platform::NotificationReply::Kind::chosen, "backup-now", {}};
    Job leave_closed = counted.job();
    // The job asks to leave the browser closed, but the answer chosen in the notification goes
    // before it.
    leave_closed.reopen_browser = false;
    const ScheduledRun done = service.run_scheduled(request, leave_closed, notifier);
    // The backup asked for has its own result beside that of the scheduled run, and is there only
    // if one was taken up.
    ASSERT_TRUE(done.asked_backup);
    EXPECT_EQ(done.asked_backup->outcome, BackupRun::Outcome::backed_up);
    EXPECT_EQ(counted.browser.ends, 1);
    EXPECT_EQ(counted.browser.reopens, 1) << "reopened as the notification promised";
    // The one from 72 hours ago and the one just asked for; the first scheduled run added none.
    EXPECT_EQ(service.list().size(), 2u);
    EXPECT_FALSE(service.take_startup_warning(now)) << "it could ask this time";
}

}  // namespace
}  // namespace larkspan::test
