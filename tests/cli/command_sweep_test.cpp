// Every call an automatic run makes at its start and its end, failed in turn and cut off in
// turn: the recovery of a restore cut off in its swap, which every command runs first, and
// the line the run adds to its log. Whatever call fails, the run never ends in an escape,
// it says what it could not do, the data folder comes out whole (at the latest at the next
// start), and the log holds whole lines only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "store/fs/native_file_system.h"
#include "store/restore/restore_journal.h"
#include "store/restore/staged_restore.h"
#include "store/settings/run_log.h"
#include "support/fake_browser.h"
#include "support/fake_console.h"
#include "support/fault_sweep.h"
#include "support/made_backup.h"
#include "support/sweep_trees.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"
#include "support/tree_contents.h"

namespace larkspan::cli {
namespace {

namespace fs = std::filesystem;
using test::exact_tree;
using test::names_in;
using test::SweepRun;
using test::Tree;

TEST(CommandSweep, AnAutomaticRunThatIsNotDueFinishesARestoreCutOffInItsSwap) {
    const test::TempDir temp;
    const fs::path data = temp / "Local" / "User Data";
    const fs::path parent = data.parent_path();
    const fs::path root = temp / "Backups";
    Places places{data, temp / "Program" / "backup_location.txt", root};
    places.run_log = temp / "state" / "larkspan.log";
    const fs::path previous = parent / "User Data.larkspan-previous";
    const fs::path restored = parent / "User Data.larkspan-restored";
    Tree new_data;
    fs::path made;
    Tree made_before;
    int exit_code = -1;
    test::FakeConsole console;
    test::SweepPlan plan;
    plan.prepare = [&] {
        test::clear(temp / "Local");
        test::clear(temp / "state");
        test::clear(root);
        // A backup made just now, so the run takes none.
        test::make_sweep_profile(temp / "Local" / "made", "made");
        made =
            root / test::back_up_at(
                       temp / "Local" / "made", root,
                       std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
        test::clear(temp / "Local" / "made");  // its read-only file too
        made_before = exact_tree(made);
        // The swap cut off between setting the data folder aside and putting the copy in.
        test::make_sweep_profile(previous, "old");
        test::make_sweep_profile(restored, "new");
        new_data = exact_tree(restored);
        store::RestoreJournal journal(store::native_file_system(), data);
        journal.record_copy(*store::native_file_system().identity(restored, false));
        journal.record_swap(*store::native_file_system().identity(previous, false));
    };
    plan.operation = [&](store::FileSystem& fs) {
        console = {};
        test::FakeBrowser browser;
        exit_code = run_command_line(
            {"backup", "--scheduled", "--if-browser-closed", "--if-older-than", "1d", "--quiet"},
            console, test::machine_of(places), test::maker_of(browser),
            [](const BrowserKind&) {
                return std::make_unique<test::FakeScheduler>(
                    std::make_shared<test::FakeScheduler::State>());
            },
            fs);
    };
    plan.recover = [&](store::FileSystem& fs) { store::recover_restore(fs, data); };
    plan.check = [&](const SweepRun& run) {
        EXPECT_FALSE(run.thrown) << "every failure is said, none escapes";
        EXPECT_TRUE(exit_code == 0 || exit_code == 1) << exit_code;
        if (!run.crash && exit_code == 0 && console.err_text.empty()) {
            EXPECT_EQ(exact_tree(data), new_data) << "put in place, and nothing to say";
        }
        if (!run.crash) {
            store::recover_restore(store::native_file_system(), data);  // the next start
        }
        EXPECT_EQ(test::tree_or_nothing(data), new_data);
        EXPECT_EQ(names_in(parent), std::vector<std::string>{"User Data"});
        EXPECT_EQ(test::tree_or_nothing(made), made_before) << "the backup as it was";
        // A root it could not list gives no newest backup: one is taken then, as when due.
        EXPECT_LE(test::listed_backups(root).size(), 2u);
        if (fs::exists(places.run_log)) {
            const std::string log = test::read_file(places.run_log);
            EXPECT_TRUE(log.empty() || log.back() == '\n') << "whole lines only";
        }
    };
    const auto summary = test::sweep(store::native_file_system(), plan);
    std::printf("[  sweep   ] automatic run, not due: %zu calls, %zu runs, %.2f s\n", summary.calls,
                summary.runs, summary.took.count());
}

}  // namespace
}  // namespace larkspan::cli
