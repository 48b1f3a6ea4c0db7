#include <string>
#include <thread>

#include "support/core_fixture.h"

namespace larkspan::test {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

using BackupListTest = CoreTest;

TEST_F(BackupListTest, ARowStandsForTheFolderItShows) {
    for (const char* name : {"A", "B", "C"}) {
        fs::create_directories(backup_root / name);
    }
    start();
    ASSERT_EQ(rows(), (Rows{"C [0.0 B]", "B [0.0 B]", "A [0.0 B]"}));
    fs::remove(backup_root / "C");  // by hand, after the list was drawn

    select_row(1);  // shows B
    EXPECT_EQ(selected_path(app), backup_root / "B");
    EXPECT_EQ(rows().size(), 3u) << "nothing redrawn while the folder is there";

    select_row(0);  // shows C, which is gone
    EXPECT_EQ(selected_path(app), std::nullopt);
    EXPECT_EQ(rows(), (Rows{"B [0.0 B]", "A [0.0 B]"})) << "the list is redrawn from the disk";
    EXPECT_EQ(selected_path(app), std::nullopt) << "the redraw drops the selection";
}

TEST_F(BackupListTest, NothingSelectedGivesNothing) {
    fs::create_directories(backup_root / "A");
    start();
    EXPECT_EQ(selected_path(app), std::nullopt);
}

TEST_F(BackupListTest, LatestIsTheFirstOfAFreshCatalogue) {
    start();
    EXPECT_EQ(latest_path(app), std::nullopt);
    fs::create_directories(backup_root / "Chrome_2025-01-01_00-00-00");
    fs::create_directories(backup_root / "zzz");
    EXPECT_EQ(latest_path(app), backup_root / "zzz");
}

TEST_F(BackupListTest, RedrawReturnsBeforeTheSizesAndRowsComeInOrder) {
    for (const char* name : {"Chrome_2025-01-01_00-00-00", "Chrome_2025-02-01_00-00-00", "zzz"}) {
        write_file(backup_root / name / "Default" / "f", std::string(2048, 'x'));
    }
    start();
    select_row(0);
    app->refresh_backup_list();
    // No row can have come yet: they are added on the UI thread's queue, once summed.
    EXPECT_TRUE(view.rows.empty());
    EXPECT_FALSE(app->list_complete());
    EXPECT_EQ(selected_path(app), std::nullopt) << "look-ups work meanwhile";
    EXPECT_EQ(latest_path(app), backup_root / "zzz");
    EXPECT_EQ(rows(), (Rows{"zzz [2.0 KB]", "Chrome_2025-02-01_00-00-00 [2.0 KB]",
                            "Chrome_2025-01-01_00-00-00 [2.0 KB]"}));
    select_row(1);
    EXPECT_EQ(selected_path(app), backup_root / "Chrome_2025-02-01_00-00-00");
}

TEST_F(BackupListTest, ANewRedrawSupersedesOneStillSumming) {
    for (int i = 0; i < 8; ++i) {
        for (int f = 0; f < 300; ++f) {
            write_file(backup_root / ("old" + std::to_string(i)) / std::to_string(f), "x");
        }
    }
    start();
    app->refresh_backup_list();
    for (int i = 0; i < 8; ++i) {
        fs::remove_all(backup_root / ("old" + std::to_string(i)));
    }
    write_file(backup_root / "new" / "f", "abc");
    app->refresh_backup_list();  // the first is still summing, or its rows still queued
    EXPECT_EQ(rows(), Rows{"new [3.0 B]"}) << "no stale rows, no duplicated rows";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    settle();
    EXPECT_EQ(view.rows, Rows{"new [3.0 B]"});
}

TEST_F(BackupListTest, DeletedRootIsCreatedAgainByARedraw) {
    fs::create_directories(backup_root / "A");
    start();
    fs::remove_all(backup_root);
    app->refresh_backup_list();
    EXPECT_TRUE(fs::is_directory(backup_root));
    EXPECT_TRUE(rows().empty());
}

TEST_F(BackupListTest, RowsStillQueuedWhenTheCoreGoesAreDropped) {
    fs::create_directories(backup_root / "A");
    start();
    app->refresh_backup_list();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the row is posted by now
    app.reset();
    settle();  // would touch the destroyed core if its operations still ran
    EXPECT_TRUE(view.rows.empty());
}

}  // namespace
}  // namespace larkspan::test
