// What each backup alone holds, as the list tells it from the figures kept beside the
// backups: after every change, the same as counting every file afresh.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "core/backup_service.h"
#include "store/backup/backup_totals.h"
#include "store/backup/manifest_file.h"
#include "store/backup/unique_bytes_cache.h"
#include "store/fs/native_file_system.h"
#include "support/fault_file_system.h"
#include "support/file_times.h"
#include "support/quiet_job.h"
#include "support/sweep_trees.h"
#include "support/temp_dir.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;

class UniqueBytes : public ::testing::Test {
  protected:
    // The figures the list gives, and whether it had to look into any backup for them.
    struct Listed {
        std::vector<std::uintmax_t> figures;
        bool looked_inside = false;
    };

    Listed list(store::FileSystem& real = store::native_file_system()) {
        FaultFileSystem disk(real);
        std::atomic<bool> inside = false;
        disk.set_before_call([&](const CallRecord& call) {
            if (call.kind == Call::list && call.path != root) {
                inside = true;
            }
        });
        const BackupService service = service_over(data_folder, root, disk);
        Listed listed{service.unique_bytes(service.list()), false};
        listed.looked_inside = inside;
        return listed;
    }

    // Every backup's unique bytes counted on the disk, newest first.
    std::vector<std::uintmax_t> counted() {
        std::vector<std::uintmax_t> figures;
        for (const auto& backup : service_over(data_folder, root).list()) {
            figures.push_back(
                store::unique_bytes(store::native_file_system(), backup.path).value());
        }
        return figures;
    }

    store::Backup back_up() {
        QuietJob quiet;
        return service_over(data_folder, root).back_up(quiet.job()).backup;
    }

    // Checks the list against a count of every file; `kept`: from the figures kept alone.
    void expect_true(const char* after, bool kept) {
        SCOPED_TRACE(after);
        const Listed listed = list();
        EXPECT_EQ(listed.figures, counted());
        EXPECT_EQ(listed.looked_inside, !kept)
            << (kept ? "kept figures were counted again" : "figures that no longer hold used");
    }

    const fs::path cache() const { return root / store::unique_bytes_file_name("Chrome"); }

    TempDir temp;
    const fs::path data_folder = temp / "User Data";
    const fs::path root = temp / "Backups";
};

// Figures kept through backups, a deletion and a prune, and counted again once a folder is
// removed by hand, a manifest changes, or the file is broken.
TEST_F(UniqueBytes, TheListTellsWhatACountOfEveryFileTellsAfterEveryChange) {
    write_file(data_folder / "Local State", "state");
    write_file(data_folder / "Default" / "History", "1");
    back_up();
    write_file(data_folder / "Default" / "History", "22");
    back_up();
    write_file(data_folder / "Default" / "Bookmarks", "bookmarks");
    const store::Backup third = back_up();
    expect_true("three backups, nothing kept yet", false);
    expect_true("three backups, listed again", true);

    write_file(data_folder / "Default" / "History", "4444");
    back_up();
    expect_true("a fourth backup", true);

    // Its History has its other name in the second: that one alone holds it now.
    QuietJob quiet;
    service_over(data_folder, root).delete_backup(third, quiet.job());
    expect_true("the third deleted", true);

    const BackupService service = service_over(data_folder, root);
    service.prune(service.plan_prune({.last = 1}), quiet.job());
    ASSERT_EQ(service.list().size(), 1u);
    expect_true("all but the newest pruned", true);

    back_up();
    back_up();
    expect_true("two more", true);
    clear(service.list().back().path);
    expect_true("the oldest removed by hand", false);

    const fs::path manifest = service.list().front().path / store::manifest_name();
    set_file_times(manifest, odd_times(9));
    expect_true("a manifest changed", false);

    for (const char* broken : {"", "larkspan unique bytes 1\n12 x\n", "nonsense"}) {
        write_file(cache(), broken);
        expect_true("a broken file", false);
        expect_true("a broken file, counted again", true);
    }
}

// Where the figures cannot be kept, or the backups change while they are counted, each
// list counts afresh and tells them true.
TEST_F(UniqueBytes, FiguresThatCannotBeKeptAreCountedEveryTime) {
    write_file(data_folder / "Default" / "History", "1");
    back_up();
    write_file(data_folder / "Default" / "History", "22");
    back_up();

    FaultFileSystem refusing(
        store::native_file_system(),
        {.nth = 1,
         .kind = Call::create_file,
         .on = [&](const fs::path& path) { return path.parent_path() == root; },
         .error = std::make_error_code(std::errc::read_only_file_system),
         .onwards = true});
    for (int round = 0; round < 2; ++round) {
        const Listed listed = list(refusing);
        EXPECT_EQ(listed.figures, counted());
        EXPECT_TRUE(listed.looked_inside);
    }
    EXPECT_FALSE(fs::exists(cache())) << "a root that refuses it keeps none";

    // A folder put there by hand while the list counts: what it counted is not kept.
    const auto backups = service_over(data_folder, root).list();
    const std::vector<std::uintmax_t> expected = counted();
    FaultFileSystem disk(store::native_file_system());
    bool made = false;
    disk.set_before_call([&](const CallRecord& call) {
        if (!made && call.kind == Call::status && call.path.parent_path() != root) {
            made = true;
            fs::create_directories(root / "By hand");
        }
    });
    EXPECT_EQ(service_over(data_folder, root, disk).unique_bytes(backups), expected);
    ASSERT_TRUE(made);
    EXPECT_FALSE(fs::exists(cache()));
    fs::remove(root / "By hand");  // one without a manifest would be counted every time
    expect_true("listed once the backups stand still", false);
    expect_true("and then kept", true);
}

}  // namespace
}  // namespace larkspan::test
