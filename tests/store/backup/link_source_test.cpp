/*
 * Checks how a new backup chooses the one it links to, and how the check records that decide this
 * keep to their folders. link_source finds the newest backup under a root, weighs the records by
 * their times, and answers to link, to check first or to refuse. The manifest gives the moment a
 * backup was made, so manifests and records are on the disk before the question is asked.
 */
#include "store/backup/link_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "store/backup/manifest_file.h"
#include "store/backup/work_folders.h"
#include "store/fs/native_file_system.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using State = CheckRecord::State;
using Use = LinkSource::Use;

// Which backup a new one links to, by the records of the checks beside the backups: the
// newest backup first, each made an hour after the one before, `now` a day after the newest.
TEST(LinkSource, AnUncheckedOrStaleNewestIsCheckedFirstAndADamagedOneRefused) {
    const auto now =
        std::chrono::sys_seconds(std::chrono::sys_days(std::chrono::year(2025) / 3 / 10)) + 12h;
    // A higher number is an older backup: number 0 was made at 12:00 on 9 March, number 2 at
    // 10:00.
    const auto made = [&](int backup) { return now - 24h - std::chrono::hours(backup); };
    struct Record {
        int backup;  // 0: the newest
        State state;
        std::chrono::seconds before_now;
    };
    struct Case {
        const char* what;
        std::vector<Record> records;
        Use use;
    };
    // A check of an older backup counts if it came before the next backup was made. Backup 2 was
    // made 26 hours ago and backup 1 25 hours ago, so a check 25 and a half hours ago met backup 2
    // as the newest. One made 23 hours ago came after all four and says nothing for the newest.
    const Case cases[] = {
        {"never checked", {}, Use::check_first},
        {"the newest checked yesterday", {{0, State::sound, 23h}}, Use::link},
        {"the newest checked eight days ago", {{0, State::sound, 8 * 24h}}, Use::check_first},
        {"the newest found damaged", {{0, State::damaged, 23h}}, Use::refused},
        {"the newest not confirmed on the disk", {{0, State::unconfirmed, 24h}}, Use::refused},
        {"an older one checked while it was the newest",
         {{2, State::sound, 24h + 90min}},
         Use::link},
        {"an older one found damaged: the next copied every file",
         {{2, State::damaged, 24h + 90min}},
         Use::link},
        {"an older one checked after newer ones were made",
         {{2, State::sound, 23h}},
         Use::check_first},
        {"the newest record vouches, not an older fresher one",
         {{1, State::sound, 8 * 24h}, {3, State::sound, 23h}},
         Use::check_first},
        {"a record from a clock put back", {{0, State::sound, -1h}}, Use::check_first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir root;
        std::vector<fs::path> backups;
        for (int i = 0; i < 4; ++i) {
            const fs::path backup =
                root / ("Chrome_2025-03-0" + std::to_string(9 - i) + "_00-00-00");
            fs::create_directories(backup);
            write_manifest(native_file_system(), backup, {}, made(i));
            backups.push_back(backup);
        }
        for (const Record& record : c.records) {
            // A negative before_now puts the check later than now: -1h becomes 13:00 on 10 March.
            write_check_record(native_file_system(), backups[record.backup],
                               {record.state, now - record.before_now});
        }
        const LinkSource source =
            link_source(native_file_system(), root.path(), "Chrome", now, std::chrono::days(7));
        ASSERT_TRUE(source.newest);
        EXPECT_EQ(source.newest->path, backups[0]);
        EXPECT_EQ(source.use, c.use);
        // In both refused cases the first record is the newest backup's, and that is the one
        // handed back.
        if (c.use == Use::refused) {
            ASSERT_TRUE(source.record);
            EXPECT_EQ(source.record->state, c.records[0].state);
        }
    }
}

// A record speaks of the folder it was written for, never of another that takes its name,
// and goes with a deletion or, once its backup is gone, with the next tidying of the root.
TEST(CheckRecord, BelongsToItsFolderAndGoesWithIt) {
    const test::TempDir root;
    const fs::path backup = root / "Chrome_2025-03-09_00-00-00";
    fs::create_directories(backup);
    const CheckRecord record{State::damaged, std::chrono::sys_seconds(1741500000s)};
    write_check_record(native_file_system(), backup, record);
    EXPECT_EQ(read_check_record(native_file_system(), backup), record);
    EXPECT_EQ(test::names_in(root.path()), std::vector<std::string>{backup.filename().string()});

    // Renaming keeps the folder itself and frees its name, so the record now faces a different
    // folder.
    fs::rename(backup, root / "elsewhere");
    fs::create_directories(backup);  // another folder under its name
    EXPECT_EQ(read_check_record(native_file_system(), backup), std::nullopt);
    fs::remove_all(backup);
    fs::rename(root / "elsewhere", backup);
    // The record stayed in place while it did not apply, and holds again once its own folder is
    // back.
    EXPECT_EQ(read_check_record(native_file_system(), backup), record);

    delete_backup(native_file_system(), backup);
    EXPECT_TRUE(test::records_in(root.path()).empty()) << "deleted with its backup";

    fs::create_directories(backup);
    write_check_record(native_file_system(), backup, record);
    fs::remove_all(backup);  // removed by hand
    // delete_backup was passed by, so the record is still in the root, and remove_leftovers has to
    // notice that its folder is gone.
    remove_leftovers(native_file_system(), root.path());
    EXPECT_TRUE(test::records_in(root.path()).empty()) << "a record of no backup is tidied away";
}

}  // namespace
}  // namespace larkspan::store
