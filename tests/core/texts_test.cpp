#include "core/texts.h"

#include <gtest/gtest.h>

#include <utility>
#include <variant>

#include <filesystem>
#include <string>
#include <vector>

#include "core/backup_service.h"
#include "store/fault/error.h"
#include "store/fs/native_file_system.h"
#include "store/settings/locations.h"
#include "store/settings/run_log.h"
#include "store/text/path_text.h"
#include "support/fake_environment.h"
#include "support/quiet_job.h"
#include "support/temp_dir.h"
#include "support/time_zone.h"
#include "support/tree_contents.h"

namespace larkspan::text {
namespace {

namespace fs = std::filesystem;

TEST(Texts, TheCopysStatusEveryFiftiethFile) {
    struct Case {
        std::uintmax_t done;
        std::uintmax_t total;
        bool finished;
        bool changes;
    };
    const Case cases[] = {
        {1, 1250, false, false},  {49, 1250, false, false},  {50, 1250, false, true},
        {51, 1250, false, false}, {1250, 1250, false, true}, {1250, 1250, true, false},
        {0, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.done);
        EXPECT_EQ(copied_changes({c.done, c.total, 0, c.finished}), c.changes);
    }
    EXPECT_EQ(copied(50, 50), "Copied 50 of 50 files...");
    EXPECT_EQ(copied(1250, 2000), "Copied 1,250 of 2,000 files...");
}

TEST(Texts, PercentageIsTruncatedInDoublePrecisionAndFullOnceFinished) {
    EXPECT_EQ(percent({29, 100, 0, false}), 28) << "29 / 100 * 100 is 28.999... in double";
    EXPECT_EQ(percent({50, 100, 0, false}), 50);
    EXPECT_EQ(percent({1, 3, 0, false}), 33);
    EXPECT_EQ(percent({100, 100, 0, false}), 100);
    EXPECT_EQ(percent({0, 0, 0, false}), 0);
    EXPECT_EQ(percent({0, 0, 0, true}), 100) << "a copy of no files is done";
    EXPECT_EQ(percent({3, 4, 0, true}), 100);
    EXPECT_EQ(percent({5, 4, 0, false}), 125) << "files that came after counting";
}

TEST(Texts, EveryRefusalIsWordedWithWhatItConcerns) {
    const store::Error space(store::fault::NotEnoughSpace{"/media/backups", 3 * 1024 * 1024, 1024});
    EXPECT_EQ(describe(space),
              "Not enough free space: the copy needs 3.0 MB, but the disk of /media/backups has "
              "only 1.0 KB free.");
    const store::Error not_copied(
        store::fault::FilesNotCopied{"/b", {{"Default/Cookies", "Permission denied"}}});
    EXPECT_EQ(describe(not_copied),
              "1 file of the backup could not be copied, so the data folder was not "
              "changed:\n\nDefault/Cookies: Permission denied");
    EXPECT_EQ(describe(store::Error(store::fault::CopyOntoItself{"/a", "/a/."})),
              "Cannot copy \"/a\" to \"/a/.\": they are the same folder.");
    EXPECT_EQ(describe(fs::filesystem_error("cannot rename", "/x", "/y",
                                            std::make_error_code(std::errc::permission_denied))),
              std::make_error_code(std::errc::permission_denied).message() + ": /x, /y");
    // Every fault has words of its own, never the plain summary: each kind of fault the
    // program knows, however many there come to be.
    [&]<std::size_t... kind>(std::index_sequence<kind...>) {
        (([&] {
             const store::Error error{store::Fault(std::in_place_index<kind>)};
             EXPECT_FALSE(describe(error).empty()) << kind;
             EXPECT_NE(describe(error), error.what()) << kind;
         }()),
         ...);
    }
    (std::make_index_sequence<std::variant_size_v<store::Fault>>{});
}

// What the program says of a place that holds the wrong thing, or of an environment that
// names no full place, each brought about as it happens and said as the front ends say it:
// what is wrong, with its name, never a word that is not so.
TEST(Texts, WhatIsWrongWithAPlaceIsSaidAsItIs) {
    const test::TempDir temp;
    const fs::path data = temp / "Local" / "Google" / "Chrome" / "User Data";
    test::write_file(data / "Local State", "state");
    const auto said_of = [](const std::function<void()>& step) {
        try {
            step();
        } catch (...) {
            return describe_current_failure();
        }
        return std::string("nothing said");
    };
    const auto log_line = [](const fs::path& log) {
        store::append_run(store::native_file_system(), log, {});
    };
    // The recovery every start runs first, as each front end words its failure.
    const auto recovery = [&] {
        const BackupService service = test::service_over(data, temp / "Backups");
        try {
            service.recover();
        } catch (...) {
            return recovery_failed_notice(describe_current_failure(),
                                          service.cut_off_restore_left(), google_chrome())
                .text;
        }
        return std::string("nothing said");
    };
    // A backup with the data folder's place as the environment gives it.
    const auto backup_placed_by = [&](const test::Variables& variables) {
        Places places;
        const auto environment = test::environment_of(variables);
        places.data_folder = store::get_chrome_user_data_dir(environment);
        places.data_folder_variable = store::data_folder_variable(environment);
        const BackupService service(places, store::native_file_system(), temp / "Backups");
        test::QuietJob quiet;
        return said_of([&] { service.back_up(quiet.job()); });
    };
    const std::string folder_log = store::utf8(temp / "folder.log");
    const std::string use = store::utf8(data.parent_path() / "User Data.larkspan-use");
    struct Case {
        const char* what;
        std::function<void()> lay_out;
        std::function<std::string()> said;
        std::string says;
        const char* never_says;
    };
    const Case cases[] = {
        {"the log is a folder", [&] { fs::create_directories(temp / "folder.log"); },
         [&] { return said_of([&] { log_line(temp / "folder.log"); }); },
         folder_log + " is a folder, not a file, so it was left as it is: move it away.",
         "Input/output error"},
#ifndef _WIN32
        {"the log is a link to a device that takes nothing",
         [&] { fs::create_symlink("/dev/full", temp / "full.log"); },
         [&] { return said_of([&] { log_line(temp / "full.log"); }); },
         store::utf8(temp / "full.log") +
             " is not a regular file (a named pipe, a device or a socket, or a link to one), so "
             "it was left as it is: move it away.",
         "Input/output error"},
        {"the data folder's claim is a symbolic link, and no restore was cut off",
         [&] {
             fs::create_symlink(temp / "elsewhere", data.parent_path() / "User Data.larkspan-use");
         },
         recovery,
         "Larkspan could not check whether a restore was cut off (the program or the machine "
         "stopping during one), so nothing beside the Chrome User Data folder was changed.\n\n" +
             use +
             " is a symbolic link, not a file of Larkspan's own, so it was left as it is: "
             "move it away.",
         "A restore was cut off"},
        {"LOCALAPPDATA is set to a relative path", [] {},
         [&] {
             return backup_placed_by({{"LOCALAPPDATA", "rel"}, {"HOME", "/home/ann"}});
         },
         "the environment variable that gives it, LOCALAPPDATA, is set to \"rel\", which is not "
         "an absolute path; nothing was changed: " +
             store::utf8(fs::path("rel") / "Google" / "Chrome" / "User Data"),
         "not set"},
        {"HOME is not set", [] {}, [&] { return backup_placed_by({}); },
         "the environment variable that gives it, HOME, is not set; nothing was changed: ",
         "absolute"},
#else
        {"the data folder's claim is a folder, and no restore was cut off",
         [&] { fs::create_directories(data.parent_path() / "User Data.larkspan-use" / "x"); },
         recovery,
         "Larkspan could not check whether a restore was cut off (the program or the machine "
         "stopping during one), so nothing beside the Chrome User Data folder was changed.\n\n" +
             use + " is a folder, not a file, so it was left as it is: move it away.",
         "A restore was cut off"},
        {"LOCALAPPDATA is set to a relative path", [] {},
         [&] {
             return backup_placed_by({{"LOCALAPPDATA", "rel"}});
         },
         "the environment variable that gives it, LOCALAPPDATA, is set to \"rel\", which is not "
         "an absolute path; nothing was changed: " +
             store::utf8(fs::path("rel") / "Google" / "Chrome" / "User Data"),
         "not set"},
        {"LOCALAPPDATA is not set", [] {}, [&] { return backup_placed_by({}); },
         "the environment variable that gives it, LOCALAPPDATA, is not set; nothing was changed: ",
         "absolute"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.lay_out();
        const std::string said = c.said();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(said.find(c.never_says), std::string::npos) << said;
    }
}

TEST(Texts, ANameUtf8CannotHoldIsStillNamed) {
    // Windows allows a lone surrogate in a name; elsewhere a name may be any bytes.
#ifdef _WIN32
    const fs::path name = std::wstring{L'a', wchar_t(0xD800), L'b'};
    const std::string shown =
        "a\xEF\xBF\xBD"
        "b";
#else
    const fs::path name =
        "a\xFF"
        "b";
    const std::string shown =
        "a\xFF"
        "b";
#endif
    const store::Error damaged(
        store::fault::FilesDamaged{"/b", {{name, store::FileProblem::Kind::damaged, ""}}});
    EXPECT_NE(describe(damaged).find(shown), std::string::npos);
    EXPECT_NE(skipped_warning({{name, "Access is denied."}}).find(shown), std::string::npos);
    EXPECT_NE(describe(store::Error(store::fault::NoSuchBackup{name, "/r"})).find(shown),
              std::string::npos);
}

TEST(Texts, ASystemFailureShowsItsCodeInEightHexDigits) {
    struct Case {
        const char* message;
        std::uint32_t code;
        const char* shown;
    };
    const Case cases[] = {
        {"Access is denied.", 0x80070005, "Access is denied. (0x80070005)"},
        {"", 0x8000FFFF, "Error 0x8000FFFF"},  // a code the system has no words for
        {"", 0x1, "Error 0x00000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(system_failure(c.message, c.code), c.shown);
    }
}

TEST(Texts, AListRowShowsNameAndSize) {
    EXPECT_EQ(list_entry("Chrome_2025-01-31_08-05-09", 1536),
              "Chrome_2025-01-31_08-05-09 [1.5 KB]");
    EXPECT_EQ(list_entry(fs::path(u8"Jos\u00e9"), 0), "Jos\xC3\xA9 [0.0 B]");
}

TEST(Texts, ARunIsSaidInLocalTime) {
    const test::ScopedTimeZone zone("XST-2");
    const auto start =
        std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + std::chrono::hours{9};
    const auto run = [&](int hour, store::RunOutcome outcome, std::string backup = {},
                         std::vector<std::string> pruned = {}, std::string message = {},
                         std::size_t skipped = 0) {
        return store::RunRecord{start + std::chrono::hours{hour},
                                outcome,
                                std::move(backup),
                                skipped,
                                std::move(pruned),
                                std::move(message)};
    };
    EXPECT_EQ(run_text(run(0, store::RunOutcome::backed_up_skips, "Chrome_2025-03-01_11-00-00",
                           {"Chrome_2025-01-01_10-00-00", "Chrome_2025-01-02_10-00-00"}, {}, 3)),
              "2025-03-01 11:00:00  backed up Chrome_2025-03-01_11-00-00, 3 files skipped, "
              "removed 2 old backups");
    EXPECT_EQ(run_text(run(1, store::RunOutcome::failed, {}, {}, "disk full")),
              "2025-03-01 12:00:00  failed: disk full");
    EXPECT_EQ(run_text(run(2, store::RunOutcome::browser_open)),
              "2025-03-01 13:00:00  no backup: the browser was open");
}

}  // namespace
}  // namespace larkspan::text
