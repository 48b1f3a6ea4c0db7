#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/backup_service.h"
#include "core/texts.h"
#include "platform/file_identity.h"
#include "store/backup/work_folders.h"
#include "store/fault/error.h"
#include "store/fs/native_file_system.h"
#include "support/fault_file_system.h"
#include "support/made_backup.h"
#include "support/quiet_job.h"
#include "support/sweep_trees.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::sys_days;
using std::chrono::year;

constexpr std::uintmax_t KB = 1000;

// A disk of its own for the backup root: its free space is what is left of `capacity` once
// the files under the root take theirs, each file once however many names it has.
struct SmallDisk {
    fs::path root;
    std::uintmax_t capacity = 0;

    std::uintmax_t used() const {
        std::set<platform::FileIdentity> seen;
        std::uintmax_t bytes = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (entry.is_regular_file() && !entry.is_symlink()) {
                const auto identity = platform::file_identity(entry.path());
                if (identity && seen.insert(*identity).second) {
                    bytes += entry.file_size();
                }
            }
        }
        return bytes;
    }
    std::uintmax_t free() const {
        const std::uintmax_t taken = used();
        return taken < capacity ? capacity - taken : 0;
    }
};

// Four backups, a day apart, each after the one before (its unchanged files linked): a
// file all four share, one of each backup's own (10 KB), and one the first two share and
// the last two share another of (20 KB each). Removing the first frees about 10 KB, the
// first two about 40 KB (their own and the pair's), the first three about 50 KB.
class KeepFreeTest : public ::testing::Test {
  protected:
    std::vector<std::string> lay_out() {
        std::vector<std::string> names;
        fs::path previous;
        for (int day = 1; day <= 4; ++day) {
            write_file(data_folder / "Default" / "Shared", std::string(40 * KB, 's'));
            write_file(data_folder / "Default" / "Own", std::string(10 * KB, char('a' + day)));
            write_file(data_folder / "Default" / "Pair",
                       std::string(20 * KB, day <= 2 ? 'p' : 'q'));
            // The times of the files a backup links must match the earlier one's.
            const auto at = [](int seconds) {
                return fs::file_time_type(std::chrono::seconds(1'700'000'000 + seconds));
            };
            fs::last_write_time(data_folder / "Default" / "Shared", at(0));
            fs::last_write_time(data_folder / "Default" / "Pair", at(day <= 2 ? 1 : 2));
            names.push_back(
                back_up_at(data_folder, root, sys_days{year{2025} / 3 / day}, previous));
            previous = root / names.back();
        }
        return names;  // oldest first
    }

    TempDir temp;
    const fs::path data_folder = temp / "User Data";
    const fs::path root = temp / "Backups";
};

TEST_F(KeepFreeTest, TheOldestGoUntilTheSpaceIsFreeNeverTheNewestAndTheDryRunSaysWhich) {
    struct Case {
        const char* what;
        KeepRules rules;          // free: what to keep free beyond the 100 KB free now
        std::set<int> removed;    // by age, 0 the oldest
        std::set<int> for_space;  // of those, the ones the space rule takes
        bool first_read = false;  // a verify reads the oldest meanwhile
    };
    const Case cases[] = {
        {"the disk has the space: nothing goes", {.daily = 7, .free = 90 * KB}, {}, {}},
        {"short by 5 KB: the oldest goes, though a daily rule keeps it",
         {.daily = 7, .free = 105 * KB},
         {0},
         {0}},
        {"short by 35 KB: the oldest frees too little, the next frees what they share",
         {.free = 135 * KB},
         {0, 1},
         {0, 1}},
        {"short by 45 KB: three go", {.free = 145 * KB}, {0, 1, 2}, {0, 1, 2}},
        {"more than all but the newest free: all but the newest go",
         {.free = 10'000 * KB},
         {0, 1, 2},
         {0, 1, 2}},
        {"another rule's removals count first", {.last = 3, .free = 115 * KB}, {0, 1}, {1}},
        {"another rule's removals are enough", {.last = 2, .free = 115 * KB}, {0, 1}, {}},
        {"one a verify reads stays, the next goes", {.free = 105 * KB}, {1}, {1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear(root);
        const std::vector<std::string> names = lay_out();
        SmallDisk disk{root, 0};
        disk.capacity = disk.used() + 100 * KB;
        FaultFileSystem small(store::native_file_system());
        small.free_space_answer = [&](const fs::path&) { return disk.free(); };
        const BackupService service = service_over(data_folder, root, small);
        std::optional<store::ReadingClaim> reading;
        if (c.first_read) {
            reading.emplace(small, root / names[0], store::BackupReader::verify);
        }

        const PrunePlan plan = service.plan_prune(c.rules);
        std::set<int> planned;
        std::set<int> planned_for_space;
        for (std::size_t i = 0; i < plan.backups.size(); ++i) {
            const int age = static_cast<int>(
                std::find(names.begin(), names.end(), plan.backups[i].name.string()) -
                names.begin());
            if (!plan.decisions[i].keep()) {
                planned.insert(age);
            }
            if (plan.decisions[i].for_space) {
                planned_for_space.insert(age);
            }
        }
        EXPECT_EQ(planned, c.removed) << "the dry run";
        EXPECT_EQ(planned_for_space, c.for_space);

        QuietJob quiet;
        service.prune(plan, quiet.job());
        std::set<int> removed;
        for (int age = 0; age < 4; ++age) {
            if (!fs::exists(root / names[age])) {
                removed.insert(age);
            }
        }
        EXPECT_EQ(removed, c.removed) << "the prune";
        if (c.rules.free > 0 && !c.for_space.empty() && c.rules.free < 1'000 * KB) {
            EXPECT_GE(disk.free(), c.rules.free) << "the space is free once it is done";
        }
    }
}

// The prune checks the disk before each backup the space rule takes: space freed
// meanwhile (another program removed a file) spares the rest.
TEST_F(KeepFreeTest, SpaceThatBecameFreeSinceThePlanSparesTheRest) {
    const std::vector<std::string> names = lay_out();
    SmallDisk disk{root, 0};
    disk.capacity = disk.used() + 100 * KB;
    FaultFileSystem small(store::native_file_system());
    std::uintmax_t freed_elsewhere = 0;
    small.free_space_answer = [&](const fs::path&) { return disk.free() + freed_elsewhere; };
    const BackupService service = service_over(data_folder, root, small);
    const PrunePlan plan = service.plan_prune({.free = 145 * KB});
    freed_elsewhere = 45 * KB;
    QuietJob quiet;
    EXPECT_TRUE(service.prune(plan, quiet.job()).removed.empty());
    EXPECT_EQ(names_in(root).size(), 4u);
}

// After a backup the space rule prunes, the new backup staying; a backup that cannot fit
// is refused as any is, and the words name the rule, which cannot make room before it.
TEST_F(KeepFreeTest, ABackupPrunesForSpaceAfterItAndOneThatCannotFitNamesTheRule) {
    const std::vector<std::string> names = lay_out();
    SmallDisk disk{root, 0};
    disk.capacity = disk.used() + 100 * KB;
    FaultFileSystem small(store::native_file_system());
    small.free_space_answer = [&](const fs::path&) { return disk.free(); };
    const BackupService service = service_over(data_folder, root, small);
    QuietJob quiet;
    BackupRequest request;
    request.keep.free = 95 * KB;
    write_file(data_folder / "Default" / "Own", std::string(10 * KB, 'y'));  // 10 KB more
    const BackupRun run = service.run_backup(request, quiet.job());
    EXPECT_TRUE(fs::exists(run.made.backup.path));
    ASSERT_EQ(run.pruned.removed.size(), 1u);
    EXPECT_EQ(run.pruned.removed.front().name.string(), names[0]);

    disk.capacity = disk.used() + 5 * KB;
    write_file(data_folder / "Default" / "Own", std::string(50 * KB, 'z'));
    try {
        service.run_backup(request, quiet.job());
        ADD_FAILURE() << "a backup that cannot fit was taken";
    } catch (const store::Error& error) {
        const auto* space = error.as<store::fault::NotEnoughSpace>();
        ASSERT_NE(space, nullptr);
        EXPECT_EQ(space->keep_free, 95 * KB);
        EXPECT_NE(text::describe(error).find("The rule to keep 92.8 KB free"), std::string::npos)
            << text::describe(error);
    }
    EXPECT_EQ(names_in(root).size(), 4u) << "nothing was removed for it";
}

}  // namespace
}  // namespace larkspan::test
