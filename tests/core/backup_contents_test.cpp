// What a backup holds, recorded as it is made from the copy it made, and told again for a
// backup made before backups kept a summary; whether its passwords will open here.
#include <gtest/gtest.h>

#include "core/backup_service.h"
#include "core/browser_files/summary_json.h"
#include "core/summary_reader.h"
#include "store/backup/manifest_file.h"
#include "store/backup/summary_file.h"
#include "store/fs/native_file_system.h"
#include "store/tree/content_hash.h"
#include "support/browser_data.h"
#include "support/quiet_job.h"
#include "support/sweep_trees.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;
using browser_files::BackupSummary;
using browser_files::ProfileSummary;

// Two differing password keys. The fixture's data folder holds the first; the second stands in
// Local State only where a mismatch is wanted.
constexpr const char* key_here = "RFBBUEkBAAAAa2V5IG9mIHRoaXMgYWNjb3VudA==";
constexpr const char* key_elsewhere = "RFBBUEkBAAAAa2V5IG9mIGFub3RoZXIgYWNjb3VudA==";

class BackupContentsTest : public ::testing::Test {
  protected:
    // These profiles are what expected() describes, so the two must change together: Default has
    // three bookmarks, two extensions and a clean exit, while Profile 1 has no e-mail address,
    // bookmarks or extensions and has crashed.
    BackupContentsTest() {
        test::write_browser_data(
            data,
            {{"Default",
              "Ada",
              "ada@example.com",
              {{"Bookmarks bar", "News", "https://example.org/news"},
               {"Bookmarks bar/Work", "Tracker", "https://example.com/tracker"},
               {"Other bookmarks/Old/Older", "Archive", "https://example.net/"}},
              2,
              false},
             {"Profile 1", "Work", "", {}, 0, true}},
            key_here);
    }

    store::Backup back_up() {
        test::QuietJob quiet;
        return service.back_up(quiet.job()).backup;
    }

    // The summary a backup of this data folder holds.
    static BackupSummary expected() {
        // The key fingerprint is left unset, so a test must check it separately and reset it
        // before comparing a summary with this one. A profile without an e-mail address is
        // expected as nullopt, not as an empty string.
        BackupSummary summary;
        summary.profiles = {
            ProfileSummary{"Default", "Ada", "ada@example.com", 3, 2, true},
            ProfileSummary{"Profile 1", "Work", std::nullopt, 0, 0, false},
        };
        summary.clean_exit = false;  // Profile 1 crashed
        summary.browser_version = "156.0.8078.159";
        return summary;
    }

    // The order of these members matters: the paths are built from `temp`, and the service from
    // the paths. `temp` is also destroyed last, after the service that works inside it.
    test::TempDir temp;
    const fs::path data = temp / "Local" / "User Data";
    const fs::path root = temp / "Backups";
    const BackupService service = test::service_over(data, root);
};

// Reads the recorded summary twice, first straight from the backup's folder and then through the
// service, which must say that it was recorded and not worked out anew. The rest shows that the
// extra file disturbs neither verify nor restore.
TEST_F(BackupContentsTest, ABackupRecordsWhatItHoldsBesideItsManifest) {
    const store::Backup backup = back_up();
    const auto text = store::read_summary_text(store::native_file_system(), backup.path);
    ASSERT_TRUE(text) << "a summary beside the manifest";
    const auto recorded = browser_files::read_summary(*text);
    ASSERT_TRUE(recorded) << *text;
    BackupSummary summary = *recorded;
    // The fingerprint must be there, but its value is not compared; it is cleared because
    // expected() has none.
    ASSERT_TRUE(summary.key_fingerprint);
    EXPECT_EQ(text->find(key_here), std::string::npos) << "the key itself is never kept";
    summary.key_fingerprint.reset();
    EXPECT_EQ(summary, expected());

    const BackupContents contents = service.contents(backup);
    EXPECT_TRUE(contents.recorded);
    EXPECT_EQ(contents.key_matches, std::optional<bool>(true));

    // It is the program's own: not in the manifest, passed over by verify, never restored.
    test::QuietJob quiet;
    EXPECT_TRUE(service.verify(backup, quiet.job()).matches());
    const auto manifest = store::read_manifest(store::native_file_system(), backup.path);
    ASSERT_TRUE(manifest.manifest);
    EXPECT_EQ(manifest.manifest->find(store::summary_name().native()), nullptr);
    const auto before = test::files_below(data);
    // The data folder has not changed since the backup, so restoring must give back exactly the
    // same files. A summary file carried along by the restore would show up as an extra one.
    service.restore(backup, quiet.job()).previous->remove();
    EXPECT_EQ(test::files_below(data), before);
}

TEST_F(BackupContentsTest, TheKeyOfAnotherAccountIsToldAndNoKeyIsNoAnswer) {
    const store::Backup backup = back_up();
    struct Case {
        const char* what;
        std::string today;  // Local State's password key today; empty: none
        std::optional<bool> matches;
    };
    // The backup stays as it was made with the first key; only today's Local State changes between
    // cases. A missing key must give nullopt, since false would claim that the passwords belong to
    // another account.
    const Case cases[] = {
        {"the same account", key_here, true},
        {"another account or machine", key_elsewhere, false},
        {"a data folder without a key", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::write_file(data / "Local State",
                         test::local_state_json({{"Default", "Ada", "", {}, 0, false}}, c.today));
        EXPECT_EQ(service.contents(backup).key_matches, c.matches);
        // The shorter query must agree with the full contents in each case, including the one
        // without an answer.
        EXPECT_EQ(service.key_matches(backup), c.matches);
    }
}

TEST_F(BackupContentsTest, ABackupWithoutASummaryIsSummarisedFromItsFiles) {
    // As made by an earlier version, or by hand: the same facts, read now.
    const fs::path by_hand = root / "Chrome_2020-01-01_00-00-00";
    // No backup has been made yet, so the parent folder must be created before the copy; fs::copy
    // makes only the last folder of its target.
    fs::create_directories(root);
    fs::copy(data, by_hand, fs::copy_options::recursive);
    const store::Backup backup = service.named(by_hand.filename());
    // And one whose summary is broken.
    const store::Backup made = back_up();
    const fs::path summary = made.path / store::summary_name();
    // Finished backups are read-only. Removing a file takes write permission on its folder on
    // POSIX systems, and Windows can refuse to delete a file that is itself read-only, so both get
    // it back first.
    fs::permissions(made.path, fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(summary, fs::perms::owner_write, fs::perm_options::add);
    fs::remove(summary);
    // JSON that breaks off in the middle cannot be parsed, so contents() has to fall back to the
    // backup's own files, just as when there is no summary.
    test::write_file(summary, "{\"profiles\": [");
    for (const store::Backup& old : {backup, made}) {
        SCOPED_TRACE(old.name.string());
        const BackupContents contents = service.contents(old);
        EXPECT_FALSE(contents.recorded);
        BackupSummary read = contents.summary;
        // The fingerprint too can be worked out from the copied Local State, so an old backup
        // still tells whether its passwords will open here.
        EXPECT_TRUE(read.key_fingerprint);
        read.key_fingerprint.reset();
        EXPECT_EQ(read, expected());
        EXPECT_EQ(contents.key_matches, std::optional<bool>(true));
    }
}

// The backup writes its own summary under this name, so a file of that name in the data folder
// cannot be copied as well. It is reported as skipped, and the backup still succeeds.
TEST_F(BackupContentsTest, AFileOfTheSummarysNameInTheDataFolderIsLeftOut) {
    test::write_file(data / store::summary_name(), "not the program's");
    test::QuietJob quiet;
    const BackupResult made = service.back_up(quiet.job());
    ASSERT_EQ(made.skipped.size(), 1u);
    EXPECT_EQ(made.skipped[0].path, store::summary_name());
    EXPECT_TRUE(service.contents(made.backup).recorded) << "the backup's own took the name";
}

// The summary is read ahead from the data folder while the copy goes; what it read counts
// only where the copy holds the same bytes.
TEST_F(BackupContentsTest, WhatWasReadAheadCountsOnlyWhereTheCopyHoldsTheSameFiles) {
    // The copy starts out equal to the data folder and is then changed, so each value checked at
    // the end shows which of the two it came from.
    const fs::path copy = temp / "copy";
    fs::copy(data, copy, fs::copy_options::recursive);
    // The copy's differ from the data folder's: as if changed while it was copied.
    test::write_profile(
        copy, {"Profile 1",
               "Work",
               "",
               {{"Bookmarks bar", "A", "https://a/"}, {"Bookmarks bar", "B", "https://b/"}}});
    // The data folder still has Default's three bookmarks; a count of 3 at the end would mean that
    // they were taken from there.
    fs::remove(copy / "Default" / "Bookmarks");
    // The reader gets both folders: the first to read ahead from, the second to fall back on where
    // the bytes differ.
    SummaryReader reader(store::native_file_system(), data, copy);
    // Default/Bookmarks is not reported, because the copy has no such file.
    for (const char* file : {"Local State", "Last Version", "Default/Preferences",
                             "Profile 1/Preferences", "Profile 1/Bookmarks"}) {
        store::FileOutcome outcome;
        // The hash is that of the copy's bytes. For the changed files of Profile 1 it cannot match
        // what was read ahead, so that reading must be dropped and the copy read instead.
        outcome.hash = store::hash_of(test::read_file(copy / file));
        // The path is passed with the platform's own separators, so on Windows
        // "Default/Preferences" becomes "Default\Preferences".
        reader.copied(fs::path(file).make_preferred().native(), outcome);
    }
    // Called only after the last file is reported, since the outcomes decide which early readings
    // still count.
    const BackupSummary summary = reader.finish();
    ASSERT_EQ(summary.profiles.size(), 2u);
    EXPECT_EQ(summary.profiles[0].bookmarks, std::optional<std::size_t>(0))
        << "the copy holds no Bookmarks of Default";
    EXPECT_EQ(summary.profiles[0].extensions, std::optional<std::size_t>(2));
    EXPECT_EQ(summary.profiles[1].bookmarks, std::optional<std::size_t>(2)) << "the copy's";
    // Profile 1 crashed in the data folder, so a clean exit can only have been read from the copy.
    EXPECT_EQ(summary.profiles[1].clean_exit, std::optional<bool>(true)) << "the copy's";
}

}  // namespace
}  // namespace larkspan
