// A backup's manifest: what it records, how a restore and a check hold the backup against
// it, and what happens when the backup or the manifest itself is damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "core/backup_service.h"
#include "store/backup/backup_totals.h"
#include "store/backup/check_record.h"
#include "store/backup/manifest_file.h"
#include "store/backup/read_only_backup.h"
#include "store/fault/error.h"
#include "store/fs/native_file_system.h"
#include "store/fs/permission_bits.h"
#include "store/tree/tree_sum.h"
#include "support/fault_file_system.h"
#include "support/file_times.h"
#include "support/quiet_job.h"
#include "support/sweep_trees.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan {
namespace {

namespace fs = std::filesystem;
using store::FileProblem;
using test::QuietJob;
using test::restore_unchecked;
using test::service_over;

constexpr fs::perms write_bits =
    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// Lets the owner write to `path` for a moment, as someone editing a backup would, and
// puts its time back afterwards when asked.
void edit_inside_backup(const fs::path& path, const std::function<void()>& edit, bool keep_time) {
    const auto times = fs::exists(path) ? test::file_times(path) : test::FileTimes{};
    const fs::path folder = path.parent_path();
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    if (fs::exists(path)) {
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    }
    edit();
    if (keep_time && fs::exists(path)) {
        test::set_file_times(path, times);
    }
}

void flip_byte(const fs::path& file) {
    std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
    char byte = 0;
    stream.seekg(1);
    stream.get(byte);
    stream.seekp(1);
    stream.put(static_cast<char>(byte ^ 0x20));
}

class BackupManifest : public ::testing::Test {
  protected:
    BackupManifest() {
        test::write_file(profile / "Local State", "state");
        test::write_file(profile / "Default" / "Bookmarks", "bookmarks of the user");
        test::write_file(profile / "Default" / "Storage" / "data_0", std::string(70000, 'c'));
        test::write_file(profile / "Default" / "Cookies", "cookies");
        // Bits a restore must give back, though the backup carries none of them.
        fs::permissions(profile / "Default" / "Cookies", fs::perms::owner_read,
                        fs::perm_options::replace);
        fs::permissions(profile / "Default" / "Bookmarks",
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                        fs::perm_options::replace);
    }

    BackupResult backed_up(store::FileSystem& fs = store::native_file_system()) {
        QuietJob quiet;
        return service_over(profile, root, fs).back_up(quiet.job());
    }
    fs::path back_up() { return backed_up().backup.path; }
    RestoreResult restore(const fs::path& backup, const AskUnchecked& ask = {},
                          store::FileSystem& fs = store::native_file_system()) {
        QuietJob quiet;
        const BackupService service = service_over(profile, root, fs);
        RestoreResult result = service.restore(service.backup_at(backup), quiet.job(), ask);
        if (result.previous) {
            // As the front ends do, once the restore is done.
            service.remove_set_aside(*result.previous);
        }
        return result;
    }
    VerifyResult verify(const fs::path& backup) {
        QuietJob quiet;
        const BackupService service = service_over(profile, root);
        return service.verify(service.backup_at(backup), quiet.job());
    }
    // The fault a restore of `backup` is refused with, having changed nothing.
    store::Error refused_restore(const fs::path& backup,
                                 store::FileSystem& fs = store::native_file_system()) {
        const auto before = test::exact_tree(profile);
        try {
            restore(backup, {}, fs);
        } catch (const store::Error& error) {
            EXPECT_EQ(test::exact_tree(profile), before) << "the data folder was changed";
            EXPECT_EQ(test::names_in(profile.parent_path()),
                      std::vector<std::string>{profile.filename().string()})
                << "the staged copy was left behind";
            return error;
        }
        ADD_FAILURE() << "the restore went ahead";
        return store::Error(store::fault::NoBackups{backup});
    }

    test::TempDir temp;
    const fs::path profile = temp / "Local" / "User Data";
    const fs::path root = temp / "Backups";
};

TEST_F(BackupManifest, ABackupIsReadOnlyAndARestoreGivesTheTrueBitsBack) {
    const auto original = test::exact_tree(profile);
    const fs::path backup = back_up();
    ASSERT_TRUE(fs::is_regular_file(backup / store::manifest_name()));
    for (const auto& entry : fs::recursive_directory_iterator(backup)) {
#ifdef _WIN32
        // A folder's read-only attribute is not among the bits Windows reports for it.
        if (entry.is_directory()) {
            continue;
        }
#endif
        EXPECT_EQ(fs::status(entry.path()).permissions() & write_bits, fs::perms::none)
            << entry.path() << " can be written to";
    }
#ifndef _WIN32
    EXPECT_EQ(fs::status(backup).permissions() & write_bits, fs::perms::none);
#endif
    EXPECT_TRUE(verify(backup).matches());

    test::write_file(profile / "Local State", "changed since");
    restore(backup);
    EXPECT_EQ(test::exact_tree(profile), original) << "content, times and the true bits";
    EXPECT_FALSE(fs::exists(profile / store::manifest_name()));

    // A backup of a data folder that holds a file of the manifest's name leaves it out,
    // and the backup's own manifest stays its own.
    test::write_file(profile / store::manifest_name(), "not ours");
    const auto made = backed_up();
    ASSERT_EQ(made.skipped.size(), 1u);
    EXPECT_EQ(made.skipped[0].path, store::manifest_name());
    EXPECT_TRUE(verify(made.backup.path).matches());
}

TEST_F(BackupManifest, IsOnTheDiskWithTheFilesAndTheirBitsBeforeTheBackupIsNamed) {
    test::FaultFileSystem disk(store::native_file_system());
    const fs::path backup = backed_up(disk).backup.path;
    const auto log = disk.log();
    // The flush of the copy, under its unfinished name, and the rename that names it.
    const auto flush = std::find_if(log.rbegin(), log.rend(), [](const test::CallRecord& call) {
        return call.kind == test::Call::flush_file_system;
    });
    ASSERT_NE(flush, log.rend());
    const fs::path unfinished = flush->path;
    const auto named = std::find_if(log.begin(), log.end(), [&](const test::CallRecord& call) {
        return call.kind == test::Call::rename && call.path == unfinished;
    });
    ASSERT_NE(named, log.end());
    EXPECT_GT(named->number, flush->number);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const test::CallRecord& call) {
        return call.kind == test::Call::create_file &&
               call.path == unfinished / store::manifest_name() && call.number < flush->number;
    })) << "the manifest is written before the flush";
    // Nothing is written into the backup once it is flushed: not the manifest, not a bit.
    const auto inside = [&](const fs::path& path) {
        const fs::path rel = path.lexically_relative(unfinished);
        return !rel.empty() && *rel.begin() != "..";
    };
    for (const auto& call : log) {
        switch (call.kind) {
            case test::Call::make_folder:
            case test::Call::create_file:
            case test::Call::write:
            case test::Call::copy_range:
            case test::Call::link:
            case test::Call::set_times:
            case test::Call::set_bits:
                EXPECT_FALSE(inside(call.path) && call.number > flush->number)
                    << test::name_of(call.kind) << " " << call.path << " after the flush";
                break;
            default:
                break;
        }
    }
    EXPECT_TRUE(verify(backup).matches());
}

TEST_F(BackupManifest, DamageToTheBackupIsFoundAndRefusesTheRestore) {
    struct Case {
        const char* what;
        fs::path file;
        std::function<void(const fs::path& file)> damage;
        bool keep_time;
        FileProblem::Kind kind;
    };
    const Case cases[] = {
        {"a flipped byte, same size and time", fs::path("Default") / "Bookmarks", flip_byte, true,
         FileProblem::Kind::damaged},
        {"a flipped byte deep in a large file", fs::path("Default") / "Storage" / "data_0",
         [](const fs::path& file) {
             std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
             stream.seekp(65537);
             stream.put('d');
         },
         true, FileProblem::Kind::damaged},
        {"a missing file", "Local State", [](const fs::path& file) { fs::remove(file); }, false,
         FileProblem::Kind::missing},
        {"an extra file", fs::path("Default") / "Extra",
         [](const fs::path& file) { test::write_file(file, "put there later"); }, false,
         FileProblem::Kind::unexpected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::clear(root);
        const fs::path backup = back_up();
        const fs::path target = backup / c.file;
        edit_inside_backup(
            target, [&] { c.damage(target); }, c.keep_time);

        const VerifyResult checked = verify(backup);
        EXPECT_FALSE(checked.matches());
        ASSERT_EQ(checked.problems.size(), 1u);
        EXPECT_EQ(checked.problems[0].path, c.file);
        EXPECT_EQ(checked.problems[0].kind, c.kind);

        const store::Error error = refused_restore(backup);
        const auto* damaged = error.as<store::fault::FilesDamaged>();
        ASSERT_NE(damaged, nullptr) << error.what();
        ASSERT_EQ(damaged->problems.size(), 1u);
        EXPECT_EQ(damaged->problems[0].path, c.file);
        EXPECT_EQ(damaged->problems[0].kind, c.kind);
    }
}

TEST_F(BackupManifest, AFileThatCannotBeReadIsNamedAsSuchAndRefusesTheRestore) {
    const fs::path backup = back_up();
    const fs::path file = fs::path("Default") / "Bookmarks";
    test::FaultFileSystem failing(store::native_file_system(),
                                  {.nth = 1, .kind = test::Call::read, .path = backup / file});

    const store::Error error = refused_restore(backup, failing);
    const auto* damaged = error.as<store::fault::FilesDamaged>();
    ASSERT_NE(damaged, nullptr) << error.what();
    ASSERT_EQ(damaged->problems.size(), 1u);
    EXPECT_EQ(damaged->problems[0].path, file);
    EXPECT_EQ(damaged->problems[0].kind, FileProblem::Kind::unreadable);
    EXPECT_EQ(damaged->problems[0].reason, std::make_error_code(std::errc::io_error).message());
}

TEST_F(BackupManifest, ADamagedManifestIsNeverTrustedNorSilentlyIgnored) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string& text)> damage;
        store::ManifestProblem problem;
        bool header_whole;  // the list reads the header alone, and trusts it
    };
    const Case cases[] = {
        {"cut short", [](const std::string& text) { return text.substr(0, text.size() / 2); },
         store::ManifestProblem::truncated, false},
        {"a flipped byte in the list",
         [](std::string text) {
             text[text.size() - 3] ^= 0x01;
             return text;
         },
         store::ManifestProblem::damaged, true},
        {"empty", [](const std::string&) { return std::string(); },
         store::ManifestProblem::not_manifest, false},
        {"from a newer version",
         [](std::string text) { return text.replace(text.find(" 2\n"), 3, " 9\n"); },
         store::ManifestProblem::newer_version, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::clear(root);
        const fs::path backup = back_up();
        const fs::path manifest = backup / store::manifest_name();
        std::string text;
        {
            std::ifstream in(manifest, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        edit_inside_backup(
            manifest, [&] { test::write_file(manifest, c.damage(text)); }, false);

        const auto read = store::read_manifest(store::native_file_system(), backup);
        EXPECT_EQ(read.state.kind, store::ManifestState::Kind::damaged);
        EXPECT_EQ(read.state.problem, c.problem);

        // Listed as a backup without one, its size walked, the manifest not counted; or,
        // where the header is whole, by the header's totals, which are the same.
        const auto totals = store::backup_totals(store::native_file_system(), backup);
        ASSERT_TRUE(totals);
        EXPECT_EQ(totals->manifest.kind, c.header_whole ? store::ManifestState::Kind::whole
                                                        : store::ManifestState::Kind::damaged);
        EXPECT_EQ(totals->files, 4u);
        EXPECT_EQ(totals->bytes, 5u + 21u + 70000u + 7u);

        const VerifyResult checked = verify(backup);
        EXPECT_FALSE(checked.matches());
        EXPECT_EQ(checked.manifest.problem, c.problem);

        const store::Error error = refused_restore(backup);
        const auto* damaged = error.as<store::fault::ManifestDamaged>();
        ASSERT_NE(damaged, nullptr) << error.what();
        EXPECT_EQ(damaged->problem, c.problem);

        // Once the user agrees, it restores as a backup without one, and the browser can
        // write to what it gets back.
        restore(backup, restore_unchecked);
        EXPECT_EQ(test::files_below(profile), test::backup_files(backup));
        EXPECT_NE(
            fs::status(profile / "Default" / "Cookies").permissions() & fs::perms::owner_write,
            fs::perms::none);
    }
}

// A backup that shows the program made it (read-only, or named so with read-only files) has
// lost its manifest: it is one whose manifest cannot be trusted, asked about, never restored
// as a backup from before manifests. One made by hand restores as before, with its bits.
TEST_F(BackupManifest, ABackupWithoutAManifestIsAskedAboutUnlessMadeByHand) {
    struct Case {
        const char* what;
        std::function<fs::path()> make;
        bool lost;  // made by the program, its manifest gone since
    };
    const auto without_manifest = [&](bool read_only_again) {
        const fs::path backup = back_up();
        const fs::path manifest = backup / store::manifest_name();
        edit_inside_backup(
            manifest, [&] { fs::remove(manifest); }, false);
        if (read_only_again) {
            store::make_folders_read_only(store::native_file_system(), backup, {});
        }
        return backup;
    };
    const Case cases[] = {
        {"made read-only as a backup, its manifest gone since",
         [&] { return without_manifest(true); }, true},
        {"its folder made writable to remove the manifest, its files read-only",
         [&] { return without_manifest(false); }, true},
        {"made by hand, as before manifests",
         [&] {
             const fs::path backup = root / "Chrome_2025-01-01_00-00-00";
             fs::create_directories(root);
             fs::copy(profile, backup, fs::copy_options::recursive);
             return backup;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::clear(root);
        // As the data folder had it before any restore here.
        fs::permissions(profile / "Default" / "Cookies", fs::perms::owner_read,
                        fs::perm_options::replace);
        const fs::path backup = c.make();
        test::write_file(profile / "Local State", "changed since");

        const VerifyResult checked = verify(backup);
        EXPECT_FALSE(checked.matches());
        EXPECT_EQ(checked.damaged(), c.lost) << "verify says the manifest is gone";
        if (c.lost) {
            EXPECT_EQ(checked.manifest.problem, store::ManifestProblem::missing);
            const store::Error error = refused_restore(backup);
            const auto* damaged = error.as<store::fault::ManifestDamaged>();
            ASSERT_NE(damaged, nullptr) << error.what();
            EXPECT_EQ(damaged->problem, store::ManifestProblem::missing);
            std::vector<UncheckedRestore> asked;
            const RestoreResult declined = restore(backup, [&](const UncheckedRestore& question) {
                asked.push_back(question);
                return false;
            });
            EXPECT_TRUE(declined.declined);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].problem, store::ManifestProblem::missing);
            EXPECT_EQ(test::files_below(profile).at("Local State"), "changed since");
        }
        restore(backup, c.lost ? AskUnchecked(restore_unchecked) : AskUnchecked());
        EXPECT_EQ(test::files_below(profile), test::backup_files(backup))
            << "all but the backup's own files";
        // The true bits of a backup the program made were in its manifest: the browser gets
        // to write to what it is given back. One made by hand keeps its own.
        EXPECT_EQ(
            fs::status(profile / "Default" / "Cookies").permissions() & fs::perms::owner_write,
            c.lost ? fs::perms::owner_write : fs::perms::none);
    }
}

TEST_F(BackupManifest, AFileChangedInsideAnEarlierBackupIsCopiedNotLinked) {
    struct Case {
        const char* what;
        const char* content;  // written over the earlier backup's file
        bool keep_time;
    };
    // Both keep the file read-only afterwards, as a backup's files are.
    for (const Case c : {Case{"another size", "written over", true},
                         Case{"the same size, another time", "BOOKMARKS OF THE USER", false}}) {
        SCOPED_TRACE(c.what);
        test::clear(root);
        const fs::path earlier = back_up();
        // Checked whole just now, so the next backup links to it without reading it again:
        // the change comes after that check.
        ASSERT_TRUE(verify(earlier).matches());
        const fs::path bookmarks = earlier / "Default" / "Bookmarks";
        edit_inside_backup(
            bookmarks, [&] { test::write_file(bookmarks, c.content); }, c.keep_time);
        if (!c.keep_time) {
            auto times = test::file_times(bookmarks);
            times.modify += 50000000000;  // well apart in either unit
            test::set_file_times(bookmarks, times);
        }
        fs::permissions(bookmarks, write_bits, fs::perm_options::remove);

        const fs::path next = back_up();
        EXPECT_FALSE(test::same_file(bookmarks, next / "Default" / "Bookmarks"));
        EXPECT_EQ(test::files_below(next).at("Default/Bookmarks"), "bookmarks of the user");
        EXPECT_TRUE(verify(next).matches());
        EXPECT_TRUE(test::same_file(earlier / "Local State", next / "Local State"))
            << "what still matches is linked as before";
    }
}

// What a backup holds besides the files its manifest lists is unexpected, however it came
// there: a link to a folder put in (as `ln -s /tmp BACKUP/planted` does), a link to a file, a
// pipe; and a link the backup was made with is held to where it led. Each is named by
// verify, and refuses the restore, which puts none of it into the data folder.
TEST_F(BackupManifest, WhatTheManifestDoesNotListIsNamedAndRefusesTheRestore) {
    const fs::path other_disk = temp / "Other disk";
    test::write_file(other_disk / "Moved" / "data", "moved to another disk");
    test::write_file(temp / "elsewhere" / "Bookmarks", "bookmarks of the user");
    if (!test::try_create_directory_link(other_disk / "Moved", profile / "Moved") ||
        !test::try_create_file_link(temp / "elsewhere" / "Bookmarks", temp / "file link")) {
        GTEST_SKIP() << "this system does not allow symbolic links here";
    }
    fs::remove(temp / "file link");
    struct Case {
        const char* what;
        fs::path entry;  // within the backup
        std::function<void(const fs::path& at)> plant;
        FileProblem::Kind kind;
    };
    std::vector<Case> cases = {
        {"a link to a folder put in", "planted",
         [&](const fs::path& at) { fs::create_directory_symlink(temp / "elsewhere", at); },
         FileProblem::Kind::unexpected},
        {"a link to a file put in", fs::path("Default") / "Extra",
         [&](const fs::path& at) { fs::create_symlink(temp / "elsewhere" / "Bookmarks", at); },
         FileProblem::Kind::unexpected},
        {"a file replaced by a link to the same bytes", fs::path("Default") / "Bookmarks",
         [&](const fs::path& at) {
             fs::remove(at);
             fs::create_symlink(temp / "elsewhere" / "Bookmarks", at);
         },
         FileProblem::Kind::damaged},
        {"the backup's own link led elsewhere", "Moved",
         [&](const fs::path& at) {
             fs::remove(at);
             fs::create_directory_symlink(temp / "elsewhere", at);
         },
         FileProblem::Kind::damaged},
        {"the backup's own link removed", "Moved", [](const fs::path& at) { fs::remove(at); },
         FileProblem::Kind::missing},
    };
#ifndef _WIN32
    cases.push_back({"a pipe put in", fs::path("Default") / "pipe",
                     [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
                     FileProblem::Kind::unexpected});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::clear(root);
        const fs::path backup = back_up();
        ASSERT_TRUE(verify(backup).matches()) << "the link it was made with is its own";
        edit_inside_backup(
            backup / c.entry, [&] { c.plant(backup / c.entry); }, false);

        const VerifyResult checked = verify(backup);
        EXPECT_FALSE(checked.matches());
        ASSERT_EQ(checked.problems.size(), 1u);
        EXPECT_EQ(checked.problems[0].path, c.entry);
        EXPECT_EQ(checked.problems[0].kind, c.kind);

        const store::Error error = refused_restore(backup);
        const auto* damaged = error.as<store::fault::FilesDamaged>();
        ASSERT_NE(damaged, nullptr) << error.what();
        ASSERT_EQ(damaged->problems.size(), 1u);
        EXPECT_EQ(damaged->problems[0].path, c.entry);
        EXPECT_EQ(damaged->problems[0].kind, c.kind);
    }
}

// A file damaged inside the newest backup with its size and time kept looks unchanged: the
// check before linking finds it, and the next backup copies every file from the data folder
// rather than taking the damage in; the backups after that link to the sound one.
TEST_F(BackupManifest, DamageKeptInSizeAndTimeNeverSpreadsToTheNextBackup) {
    const fs::path earlier = back_up();
    const fs::path bookmarks = earlier / "Default" / "Bookmarks";
    edit_inside_backup(
        bookmarks, [&] { flip_byte(bookmarks); }, true);
    fs::permissions(bookmarks, write_bits, fs::perm_options::remove);

    const BackupResult next = backed_up();
    ASSERT_TRUE(next.not_linked) << "said, not passed over";
    EXPECT_EQ(next.not_linked->name, earlier.filename());
    EXPECT_EQ(next.not_linked->why, NotLinked::Why::damaged);
    EXPECT_EQ(next.not_linked->problems, 1u);
    EXPECT_EQ(test::files_below(next.backup.path).at("Default/Bookmarks"), "bookmarks of the user");
    EXPECT_TRUE(verify(next.backup.path).matches());
    for (const auto& [file, content] : test::files_below(next.backup.path)) {
        EXPECT_FALSE(test::same_file(earlier / file, next.backup.path / file))
            << file << ": nothing is shared with a damaged backup";
    }
    const auto record = store::read_check_record(store::native_file_system(), earlier);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->state, store::CheckRecord::State::damaged);

    const BackupResult third = backed_up();
    EXPECT_FALSE(third.not_linked);
    EXPECT_TRUE(
        test::same_file(next.backup.path / "Local State", third.backup.path / "Local State"))
        << "the sound backup is linked to";
}

// The check before linking reads the newest backup at most once in link_check_interval: a
// repeat backup soon after a check reads none of its files.
TEST_F(BackupManifest, TheNewestIsReadBeforeLinkingOnlyWhenNoRecentCheckVouchesForIt) {
    // A backup, and how many files of `newest` (its manifest aside) it opened.
    struct Run {
        fs::path made;
        std::size_t read = 0;
    };
    const auto backed_up_reading = [&](const fs::path& newest) {
        test::FaultFileSystem counting(store::native_file_system());
        std::atomic<std::size_t> opened = 0;
        counting.set_before_call([&](const test::CallRecord& call) {
            if (call.kind == test::Call::open_file &&
                call.path.native().starts_with(newest.native()) &&
                call.path.filename() != store::manifest_name()) {
                ++opened;
            }
        });
        const fs::path made = backed_up(counting).backup.path;
        return Run{made, opened.load()};
    };
    const fs::path first = back_up();
    const Run second = backed_up_reading(first);
    EXPECT_GE(second.read, 4u) << "never checked: read whole";
    const Run third = backed_up_reading(second.made);
    EXPECT_EQ(third.read, 0u) << "the check just made vouches for what links to it";
    // That check, made more than the interval ago.
    const auto record = store::read_check_record(store::native_file_system(), first);
    ASSERT_TRUE(record);
    store::write_check_record(store::native_file_system(), first,
                              {record->state, record->at - link_check_interval});
    EXPECT_GE(backed_up_reading(third.made).read, 4u) << "a stale check vouches for nothing";
}

}  // namespace
}  // namespace larkspan
