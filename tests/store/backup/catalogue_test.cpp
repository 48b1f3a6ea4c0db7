#include "store/backup/catalogue.h"
#include "store/backup/manifest_file.h"
#include "store/fs/native_file_system.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fault_file_system.h"
#include "support/made_backup.h"
#include "support/second_names.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::vector<fs::path> names_of(const std::vector<Backup>& folders) {
    std::vector<fs::path> names;
    for (const auto& folder : folders) {
        names.push_back(folder.name);
    }
    return names;
}

TEST(Catalogue, NewestFirstByCodePoints) {
    const TempDir temp;
    // Expected order. U+1F600 comes after U+FF5E as a code point, though its first UTF-16
    // unit (0xD83D) is below 0xFF5E.
    const std::vector<fs::path> expected = {
        fs::path(u8"\U0001F600"),
        fs::path(u8"\uFF5E"),
        fs::path(u8"\u00e9t\u00e9"),
        "zzz",
        "abcd",
        "abc",  // a name comes after the longer names it begins
        "Chrome_2025-01-31_08-05-09",
        "Chrome_2024-12-31_23-59-59",
        "Chrome",
        "C",
    };
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) {
        fs::create_directory(temp / *it);
    }
    test::write_file(temp / "notes.txt", "plain files are not backups");
    test::write_file(temp / "zzzz", "nor is this one");

    const auto folders = list_backups(native_file_system(), temp.path(), "Chrome");
    EXPECT_EQ(names_of(folders), expected);
    for (const auto& folder : folders) {
        EXPECT_EQ(folder.path, temp / folder.name);
    }
}

// Backups that record when they were made are listed by that moment; the others by what
// their names say, read in the time zone of now (here UTC); folders whose names say no
// time keep their places by name.
TEST(Catalogue, NewestFirstByTheMomentEachWasMade) {
    using namespace std::chrono;
    const test::ScopedTimeZone zone("UTC0");
    const TempDir temp;
    const sys_days night = 2026y / 11 / 1;
    // Named in New York, where the clocks went back at 02:00 EDT to 01:00 EST.
    test::write_made_manifest(temp / "Chrome_2026-11-01_01-30-00", night + 5h + 30min);
    test::write_made_manifest(temp / "Chrome_2026-11-01_01-10-00", night + 6h + 10min);
    fs::create_directory(temp / "Chrome_2026-10-31_23-00-00");  // by an earlier version
    for (const char* name : {"zzz", "Chrome_2026-11-01_01-20-00 (copy)", "C"}) {
        fs::create_directory(temp / name);
    }
    const auto backups = list_backups(native_file_system(), temp.path(), "Chrome");
    EXPECT_EQ(names_of(backups),
              (std::vector<fs::path>{"zzz", "Chrome_2026-11-01_01-20-00 (copy)",
                                     "Chrome_2026-11-01_01-10-00", "Chrome_2026-11-01_01-30-00",
                                     "Chrome_2026-10-31_23-00-00", "C"}));
    ASSERT_EQ(backups.size(), 6u);
    EXPECT_EQ(backups[2].made_at, night + 6h + 10min);
    EXPECT_EQ(backups[2].stamp, (BackupStamp{2026, 11, 1, 1, 10, 0}));
    EXPECT_EQ(backups[4].made_at, night - 1h) << "its name, read as the zone's local time";
    EXPECT_FALSE(backups[1].made_at);
    EXPECT_EQ(newest_made_backup(native_file_system(), temp.path(), "Chrome")->name,
              "Chrome_2026-11-01_01-10-00");
}

// Only names are compared until the one asked for is found: of all the manifests, only
// its own is opened.
TEST(Catalogue, FindingABackupReadsOnlyItsOwnManifest) {
    using namespace std::chrono;
    const TempDir temp;
    const sys_days day = 2026y / 6 / 1;
    for (const int hour : {10, 11, 12}) {
        test::write_made_manifest(temp / ("Chrome_2026-06-01_" + std::to_string(hour) + "-00-00"),
                                  day + hours{hour});
    }
    test::FaultFileSystem counted(native_file_system());
    const auto found = find_backup(counted, temp.path(), "Chrome_2026-06-01_11-00-00", "Chrome");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->made_at, day + 11h);
    std::vector<fs::path> opened;
    for (const auto& call : counted.log()) {
        if (call.kind == test::Call::open_file) {
            opened.push_back(call.path);
        }
    }
    EXPECT_EQ(opened,
              (std::vector<fs::path>{temp / "Chrome_2026-06-01_11-00-00" / manifest_name()}));
}

// Browsers sharing one backup folder: each lists its own backups and those put there by
// hand, never another's, however alike the words.
TEST(Catalogue, EachBrowserListsItsOwnBackupsOnly) {
    const TempDir temp;
    for (const char* name : {"Chrome_2025-01-01_00-00-00", "Chrome-Beta_2025-01-02_00-00-00",
                             "Edge_2025-01-03_00-00-00", "Chrome_Beta_2025-01-04_00-00-00",
                             "Chrome-Beta_notes", "Edge_2025-13-01_00-00-00"}) {
        fs::create_directory(temp / name);
    }
    struct Case {
        const char* word;
        std::vector<fs::path> listed;
        std::vector<fs::path> made;  // by the program, with a stamp of this word
    };
    const Case cases[] = {
        {"Chrome",
         {"Edge_2025-13-01_00-00-00", "Chrome_Beta_2025-01-04_00-00-00",
          "Chrome_2025-01-01_00-00-00", "Chrome-Beta_notes"},
         {"Chrome_2025-01-01_00-00-00"}},
        {"Chrome-Beta",
         {"Edge_2025-13-01_00-00-00", "Chrome_Beta_2025-01-04_00-00-00", "Chrome-Beta_notes",
          "Chrome-Beta_2025-01-02_00-00-00"},
         {"Chrome-Beta_2025-01-02_00-00-00"}},
        {"Edge",
         {"Edge_2025-13-01_00-00-00", "Edge_2025-01-03_00-00-00", "Chrome_Beta_2025-01-04_00-00-00",
          "Chrome-Beta_notes"},
         {"Edge_2025-01-03_00-00-00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const auto backups = list_backups(native_file_system(), temp.path(), c.word);
        EXPECT_EQ(names_of(backups), c.listed);
        std::vector<fs::path> made;
        for (const auto& backup : backups) {
            if (backup.made_by_program()) {
                made.push_back(backup.name);
            }
        }
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(newest_made_backup(native_file_system(), temp.path(), c.word)->name,
                  c.made.front());
    }
    EXPECT_FALSE(
        find_backup(native_file_system(), temp.path(), "Chrome-Beta_2025-01-02_00-00-00", "Chrome"))
        << "another browser's backup is not this one's to restore or delete";
    EXPECT_TRUE(find_backup(native_file_system(), temp.path(), "Chrome-Beta_notes", "Chrome"));
}

// A link is no backup, whatever its name and wherever it leads: to a folder elsewhere, to
// the whole disk (which a list would sum and a prune remove through), to a file, nowhere.
// Only the real folder is listed, found and taken as the newest.
TEST(Catalogue, LinksAreNoBackups) {
    const TempDir temp;
    const fs::path root = temp / "root";
    fs::create_directories(root / "Chrome_2025-01-01_00-00-00");
    fs::create_directories(temp / "elsewhere");
    test::write_file(temp / "file", "x");
    if (!test::try_create_directory_link(temp / "elsewhere", root / "linked") ||
        !test::try_create_directory_link(temp / "elsewhere", root / "Chrome_2025-02-01_00-00-00") ||
        !test::try_create_directory_link(temp.path().root_path(), root / "everything") ||
        !test::try_create_file_link(temp / "file", root / "link to file") ||
        !test::try_create_file_link(temp / "gone", root / "dangling")) {
        GTEST_SKIP() << "this system does not allow symbolic links here";
    }
    const auto backups = list_backups(native_file_system(), root, "Chrome");
    EXPECT_EQ(names_of(backups), (std::vector<fs::path>{"Chrome_2025-01-01_00-00-00"}));
    EXPECT_EQ(newest_made_backup(native_file_system(), root, "Chrome")->path,
              root / "Chrome_2025-01-01_00-00-00");
    for (const char* link :
         {"linked", "Chrome_2025-02-01_00-00-00", "everything", "link to file", "dangling"}) {
        EXPECT_FALSE(find_backup(native_file_system(), root, link, "Chrome")) << link;
    }
    EXPECT_FALSE(find_backup(native_file_system(), root, "Chrome_2025-01-01", "Chrome"));
}

// The data folder mounted a second time in the backup folder, or a folder that holds it:
// never listed, found or taken as the newest, so never restored onto itself nor pruned;
// by its identity, whatever its name. Without the data folder given, nothing is held
// against it.
TEST(Catalogue, TheDataFolderUnderAnotherNameIsNoBackup) {
    const TempDir temp;
    const fs::path data = temp / "home" / "Local" / "User Data";
    const fs::path root = temp / "Backups";
    fs::create_directories(data / "Default");
    for (const char* name : {"Chrome_2025-01-01_00-00-00", "Chrome_2025-02-01_00-00-00",
                             "Chrome_2025-03-01_00-00-00", "by hand"}) {
        fs::create_directories(root / name);
    }
    test::SecondNames mounted(native_file_system(),
                              {{root / "Chrome_2025-03-01_00-00-00", data},
                               {root / "by hand", temp / "home"},
                               {root / "Chrome_2025-02-01_00-00-00", data.parent_path()}});
    EXPECT_EQ(names_of(list_backups(mounted, root, "Chrome", data)),
              (std::vector<fs::path>{"Chrome_2025-01-01_00-00-00"}));
    EXPECT_EQ(newest_made_backup(mounted, root, "Chrome", data)->name,
              "Chrome_2025-01-01_00-00-00");
    for (const char* name :
         {"Chrome_2025-03-01_00-00-00", "Chrome_2025-02-01_00-00-00", "by hand"}) {
        EXPECT_FALSE(find_backup(mounted, root, name, "Chrome", data)) << name;
    }
    EXPECT_TRUE(find_backup(mounted, root, "Chrome_2025-01-01_00-00-00", "Chrome", data));
    EXPECT_EQ(list_backups(mounted, root, "Chrome").size(), 4u);
}

TEST(Catalogue, EmptyMissingAndBlockedRoots) {
    const TempDir temp;
    EXPECT_TRUE(list_backups(native_file_system(), temp.path(), "Chrome").empty());

    const fs::path missing = temp / "deleted by hand" / "Chrome_Backups";
    EXPECT_TRUE(list_backups(native_file_system(), missing, "Chrome").empty());
    EXPECT_FALSE(fs::exists(missing)) << "looking must not make the root";
    EXPECT_FALSE(fs::exists(missing.parent_path()));

    test::write_file(temp / "file", "x");
    EXPECT_THROW(list_backups(native_file_system(), temp / "file", "Chrome"), fs::filesystem_error);
}

}  // namespace
}  // namespace larkspan::store
