// One profile put back from a backup: that folder, copied checked beside the live one and
// swapped in, and nothing else of the data folder changed; a profile the data folder no
// longer has added, and listed in its Local State from the backup's.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/backup_service.h"
#include "core/browser_files/local_state_edit.h"
#include "store/fault/error.h"
#include "store/fs/native_file_system.h"
#include "support/browser_data.h"
#include "support/quiet_job.h"
#include "support/sweep_trees.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;
using test::Tree;

// Both the backup's Local State and today's are written with this value, and it must still be
// there after an edit.
constexpr const char* key = "RFBBUEkBAAAAa2V5";

class ProfileRestoreTest : public ::testing::Test {
  protected:
    // Builds the state each test starts from: the backup is taken first, then the live data is
    // changed so that what was there then and what is there now can be told apart. The service
    // must already exist here, which the order of the fields sees to.
    ProfileRestoreTest() {
        test::write_browser_data(
            data,
            {{"Default", "Ada", "ada@example.com", {{"Bookmarks bar/Work", "Then", "https://a/"}}},
             {"Profile 1", "Work", "", {{"Bookmarks bar", "Work then", "https://w/"}}},
             {"Profile 2", "Play", "", {}}},
            key);
        test::QuietJob quiet;
        backup = service.back_up(quiet.job()).backup;
        // Since the backup: every profile changed, Profile 2 deleted in the browser (out of
        // Local State, its folder gone), and Local State changed in other ways too.
        test::write_browser_data(
            data,
            {{"Default", "Ada", "ada@example.com", {{"Bookmarks bar", "Now", "https://n/"}}},
             {"Profile 1", "Work", "", {{"Other bookmarks", "Work now", "https://x/"}}}},
            key);
        test::write_file(data / "Default" / "History", "history of today");
        // A file the backup does not hold: it must be gone after a restore of Profile 1, which
        // shows that the folder is replaced and not merged.
        test::write_file(data / "Profile 1" / "Extra", "made since");
        // Writing the browser data again without Profile 2 takes it out of Local State; its folder
        // from the first writing has to be removed separately.
        fs::remove_all(data / "Profile 2");
    }

    // Restores and then gives up the profile set aside, as a user would who is content with the
    // result. The tests that list the data folder by name rely on that removal. An empty path from
    // remove() is the expected result, and previous may be unset, so it is tested first.
    RestoreResult restore_profile(const std::string& profile) {
        test::QuietJob quiet;
        RestoreResult result = service.restore_profile(backup, profile, quiet.job());
        if (result.previous) {
            EXPECT_EQ(result.previous->remove(), fs::path());
        }
        return result;
    }

    // The data folder less one profile folder.
    Tree without(Tree tree, const std::string& profile) {
        // The slash in the prefix keeps a longer name apart: dropping "Profile 1" takes "Profile
        // 1/History" but would leave "Profile 10/History". The exact match also lets a single file
        // such as Local State be left out.
        std::erase_if(tree, [&](const auto& entry) {
            return entry.first == profile || entry.first.rfind(profile + "/", 0) == 0;
        });
        return tree;
    }

    Tree profile_of(const fs::path& folder, const std::string& profile) {
        return test::exact_tree(folder / profile);
    }

    // The fields are initialised in this order, and each needs the ones above it: data and root
    // are paths in temp, and service is built from both. The backup stays empty until the
    // constructor's body has run. Being first, temp is also destroyed last.
    test::TempDir temp;
    const fs::path data = temp / "Local" / "User Data";
    const fs::path root = temp / "Backups";
    const BackupService service = test::service_over(data, root);
    store::Backup backup;
};

TEST_F(ProfileRestoreTest, OneProfileComesBackAndEverythingElseStaysToTheByte) {
    const Tree before = test::exact_tree(data);
    restore_profile("Profile 1");
    EXPECT_EQ(test::files_below(data / "Profile 1"), test::files_below(backup.path / "Profile 1"))
        << "the profile as the backup has it, and nothing made since";
    EXPECT_EQ(without(test::exact_tree(data), "Profile 1"), without(before, "Profile 1"))
        << "every other profile and Local State, byte for byte and time for time";
    EXPECT_EQ(test::names_in(data.parent_path()), std::vector<std::string>{"User Data"})
        << "nothing of the restore beside the data folder";
    EXPECT_EQ(test::names_in(data),
              (std::vector<std::string>{"Default", "Last Version", "Local State", "Profile 1"}))
        << "nor inside it";
    // Given back writable, as the browser needs it.
    EXPECT_NE(fs::status(data / "Profile 1" / "History").permissions() & fs::perms::owner_write,
              fs::perms::none);
}

TEST_F(ProfileRestoreTest, AProfileTheDataFolderNoLongerHasIsAddedAndListed) {
    // The browser deleted it but had not removed it yet, as at a crash: its next start would.
    auto state = nlohmann::ordered_json::parse(test::read_file(data / "Local State"));
    // The braces make a JSON array holding one full path. If the restore left it there, the
    // profile would be back on disk yet still marked for deletion, which keeps_profile checks
    // below.
    state["profiles"]["profiles_deleted"] = {(data / "Profile 2").string()};
    test::write_file(data / "Local State", state.dump());
    const Tree before = test::exact_tree(data);

    restore_profile("Profile 2");
    EXPECT_EQ(test::files_below(data / "Profile 2"), test::files_below(backup.path / "Profile 2"));
    Tree after = test::exact_tree(data);
    // Local State is left out on both sides because this restore has to rewrite it; its contents
    // are checked separately below.
    EXPECT_EQ(without(without(after, "Profile 2"), "Local State"), without(before, "Local State"))
        << "the other profiles as they were";
    const std::string local_state = test::read_file(data / "Local State");
    EXPECT_TRUE(browser_files::keeps_profile(local_state, "Profile 2"))
        << "listed, and no longer to be deleted: " << local_state;
    const auto edited = nlohmann::ordered_json::parse(local_state);
    EXPECT_EQ(edited["profile"]["info_cache"]["Profile 2"]["name"], "Play");
    // The profile that came back stands after the two that today's order already had.
    EXPECT_EQ(edited["profile"]["profiles_order"],
              nlohmann::ordered_json({"Default", "Profile 1", "Profile 2"}));
    EXPECT_EQ(edited["os_crypt"]["encrypted_key"], key) << "the rest of today's Local State";
    EXPECT_EQ(test::names_in(data),
              (std::vector<std::string>{"Default", "Last Version", "Local State", "Profile 1",
                                        "Profile 2"}));
}

TEST_F(ProfileRestoreTest, WhatCannotBeRestoredSafelyChangesNothing) {
    // A backup made by hand whose Local State does not list one of its profiles, and holds
    // another as a link.
    const fs::path by_hand = root / "Chrome_2020-01-01_00-00-00";
    test::write_browser_data(by_hand, {{"Default", "Ada", "", {}}}, key);
    // Only Default went into the Local State written above; this adds the folder of Profile 7
    // without an entry for it.
    test::write_profile(by_hand, {"Profile 7", "Unlisted", "", {}});
    test::write_file(temp / "elsewhere" / "Preferences", "{}");
    const bool linked = test::try_create_directory_link(temp / "elsewhere", by_hand / "Profile 8");
    const store::Backup unlisted = service.named(by_hand.filename());
    // Today's Local State broken: the profile could not be listed in it.
    struct Case {
        const char* what;
        store::Backup from;
        std::string profile;
        std::optional<store::Fault> fault;  // otherwise a BrowserFileError
        bool broken_local_state = false;
    };
    using namespace store::fault;
    // Faults are compared whole, so the name and the path in each must match too. The row with the
    // broken Local State has to stay last: the file is not mended afterwards, and any row after it
    // would run against broken data.
    const Case cases[] = {
        {"no such profile", backup, "Profile 9", NoSuchProfile{"Profile 9", backup.path}},
        {"a path, not a profile's folder", backup, "../User Data/Default",
         NoSuchProfile{"../User Data/Default", backup.path}},
        {"the backup's own file", backup, ".larkspan-manifest",
         NoSuchProfile{".larkspan-manifest", backup.path}},
        {"a profile the backup's Local State does not list", unlisted, "Profile 7",
         ProfileNotListed{"Profile 7", by_hand / "Local State"}},
        {"a linked profile, whose files are elsewhere", unlisted, "Profile 8",
         ProfileIsLink{"Profile 8", by_hand}},
        {"today's Local State broken", backup, "Profile 2", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fault && std::holds_alternative<ProfileIsLink>(*c.fault) && !linked) {
            continue;  // this system does not allow symbolic links here
        }
        if (c.broken_local_state) {
            test::write_file(data / "Local State", "{\"profile\": ");
        }
        // Taken after Local State is broken, so that the broken file counts as the state to be
        // left alone.
        const Tree before = test::exact_tree(data);
        test::QuietJob quiet;
        try {
            service.restore_profile(c.from, c.profile, quiet.job());
            ADD_FAILURE() << "restored";
        } catch (const store::Error& error) {
            // With no fault expected, c.fault is empty and never equals a fault that was thrown,
            // so a store::Error fails the broken Local State row. The other handler is the mirror
            // of this: it accepts a BrowserFileError only where no fault is given.
            EXPECT_EQ(std::optional(error.fault()), c.fault);
        } catch (const BrowserFileError& error) {
            EXPECT_FALSE(c.fault);
            EXPECT_EQ(error.file, data / "Local State");
        }
        // Checked after either kind of refusal: the data folder is the same as before, and no
        // unfinished copy lies next to it.
        EXPECT_EQ(test::exact_tree(data), before);
        EXPECT_EQ(test::names_in(data.parent_path()), std::vector<std::string>{"User Data"});
    }
}

TEST_F(ProfileRestoreTest, AProfileDamagedInTheBackupIsRefusedWhole) {
    const fs::path history = backup.path / "Profile 1" / "History";
    // Write permission is added first so that the file can be overwritten even where the backup
    // holds it read-only.
    fs::permissions(history, fs::perms::owner_write, fs::perm_options::add);
    // With the size unchanged, comparing sizes would not find the damage; only a check of the
    // contents does.
    test::write_file(history, "history of Profile 2");  // same size, other bytes
    const Tree before = test::exact_tree(data);
    test::QuietJob quiet;
    try {
        service.restore_profile(backup, "Profile 1", quiet.job());
        ADD_FAILURE() << "restored";
    } catch (const store::Error& error) {
        const auto* damaged = error.as<store::fault::FilesDamaged>();
        ASSERT_NE(damaged, nullptr) << error.what();
        // An ASSERT, since the next check reads the first problem and must not run on an empty
        // list. Exactly one is expected because only one file was altered.
        ASSERT_EQ(damaged->problems.size(), 1u);
        EXPECT_EQ(damaged->problems[0].path, fs::path("Profile 1") / "History")
            << "named as in the backup";
    }
    // One damaged file stops the whole profile: the sound files beside it are not put in place
    // either, and today's folder stays.
    EXPECT_EQ(test::exact_tree(data), before);
}

}  // namespace
}  // namespace larkspan
