/*
 * Checks how the saved backup folder is read from and written to a small text file, through the
 * native file system inside a temporary folder. Reading is table driven: each case sets up the
 * file afresh and asks two readers, one giving just the path and one giving the path with the
 * problem found, and both must settle on the same path. Writing is judged by the exact bytes on
 * disk and by reading them back, and a failed write by what it leaves behind.
 */
#include "store/settings/location_file.h"
#include "store/fault/error.h"
#include "store/fs/native_file_system.h"

#include <gtest/gtest.h>

#include <iterator>

#include "support/temp_dir.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

class LocationFile : public ::testing::Test {
  protected:
    // Declared first because the two paths below are built from it, and members are initialised in
    // order of declaration.
    TempDir temp;
    const fs::path file = temp / "backup_location.txt";
    // No test creates this folder, so the readers must hand it back without needing it to exist.
    const fs::path fallback = temp / "Chrome_Backups";
};

TEST_F(LocationFile, ReadsThePathOrFallsBack) {
    using Problem = std::optional<LocationProblem>;
#ifdef _WIN32
    const std::string absolute = "D:\\Backups";
    // Must differ from the drive of the temporary folder: if that is on Q:, R: is used, otherwise
    // Q:.
    const std::string other_drive = temp.path().root_name() == fs::path("Q:") ? "R:" : "Q:";
#else
    const std::string absolute = "/srv/backups";
#endif
    struct Case {
        const char* what;
        // An empty string differs from nothing: it writes a file of zero bytes. Both lead to the
        // fallback with no problem.
        std::optional<std::string> content;  // nothing: no file at all
        fs::path expected;
        Problem problem;  // a file that is there but unusable is said, the default meant is not
    };
    // Paths compare element by element, so the upwards case passes only if ".." has been resolved,
    // not merely appended. The binary case gives its length, 10, because the text holds zero bytes
    // and would otherwise end after 7; its literal is split so that the E is not read as a hex
    // digit of \x7f. The oversized case is 1 + 65536 bytes of valid text, so only its size can
    // rule it out.
    const Case cases[] = {
        {"no file", std::nullopt, fallback, {}},
        {"empty file", "", fallback, {}},
        {"only white space", " \t\r\n\n  ", fallback, {}},
        {"absolute path", absolute, absolute, {}},
        {"trailing line break from an editor", absolute + "\n", absolute, {}},
        {"Windows line ending and indentation", "  " + absolute + "\r\n", absolute, {}},
        // Of the file's own folder, never of the folder the program runs in.
        {"relative path", "backups/here", temp / "backups" / "here", {}},
        {"relative path upwards",
         "../elsewhere/backups",
         temp.path().parent_path() / "elsewhere" / "backups",
         {}},
#ifdef _WIN32
        // Another drive than the file's: of that drive's current folder, which no file tells.
        {"relative to the current folder of another drive", other_drive + "backups", fallback,
         LocationProblem::relative},
#endif
        {"folder that does not exist yet",
         absolute + "/no/such/folder",
         fs::path(absolute + "/no/such/folder"),
         {}},
        {"non-ASCII",
         absolute + "/jos\xC3\xA9/\xF0\x9F\x98\x80",
         fs::path(absolute) / u8"jos\u00e9" / u8"\U0001F600",
         {}},
        {"invalid UTF-8 byte", "/home/jos\xE9", fallback, LocationProblem::not_text},
        {"overlong encoding", "/a\xC0\xAF", fallback, LocationProblem::not_text},
        {"truncated sequence", "/a\xE2\x82", fallback, LocationProblem::not_text},
        {"UTF-16 surrogate", "/a\xED\xA0\x80", fallback, LocationProblem::not_text},
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     10),
         fallback, LocationProblem::not_text},
        {"larger than any path", "/" + std::string(64 * 1024, 'a'), fallback,
         LocationProblem::too_large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left, or a case without content would read that. Removing a
        // missing file is no error.
        fs::remove(file);
        if (c.content) {
            test::write_file(file, *c.content);
        }
        EXPECT_EQ(read_backup_location(native_file_system(), file, fallback), c.expected);
        const SavedLocation saved = read_saved_location(native_file_system(), file, fallback);
        EXPECT_EQ(saved.root, c.expected);
        EXPECT_EQ(saved.problem, c.problem);
    }
}

TEST_F(LocationFile, WhatIsNoFileFallsBackAndSaysSo) {
    // Unlike a missing file, which falls back silently, this must name a problem.
    fs::create_directory(file);  // a folder where the file should be
    EXPECT_EQ(read_backup_location(native_file_system(), file, fallback), fallback);
    EXPECT_EQ(read_saved_location(native_file_system(), file, fallback).problem,
              LocationProblem::not_a_file);
}

TEST_F(LocationFile, WritesUtf8WithoutLineBreakAndRoundTrips) {
    const fs::path roots[] = {
        temp / "plain",
        temp / u8"Jos\u00e9" / u8"\U0001F600 backups",
        "relative/root",
    };
    for (const auto& root : roots) {
        SCOPED_TRACE(root.string());
        // Longer than what is written next, so a writer that did not drop the old content would
        // leave a tail that the comparison below shows.
        test::write_file(file, "something much longer than the new content\n");
        write_backup_location(native_file_system(), file, root);
        // A relative one as the folder it names now, so it names that one wherever it is
        // read from.
        const fs::path whole = fs::absolute(root);
        const std::u8string expected = whole.u8string();
        EXPECT_EQ(test::read_file(file), std::string(expected.begin(), expected.end()));
        EXPECT_EQ(read_backup_location(native_file_system(), file, fallback), whole);
    }
}

TEST_F(LocationFile, WriteFailuresAreReportedAndLeaveNothingBehind) {
    // A folder standing where the file goes, said as such, and a missing folder, cannot
    // take the file.
    fs::create_directory(temp / "taken");
    EXPECT_THROW(write_backup_location(native_file_system(), temp / "taken", temp / "x"), Error);
    EXPECT_TRUE(fs::is_directory(temp / "taken"));
    // The one entry is "taken" itself; a temporary file forgotten by the writer would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1)
        << "no new file left beside it";
    EXPECT_THROW(write_backup_location(native_file_system(),
                                       temp / "missing" / "backup_location.txt", temp / "x"),
                 fs::filesystem_error);
    // The writer must not create the missing parent to get its way.
    EXPECT_FALSE(fs::exists(temp / "missing"));
}

TEST_F(LocationFile, ANameThatWouldNotReadBackIsRefusedAndTheFileKept) {
#ifdef _WIN32
    // Half of a surrogate pair, which has no valid UTF-8 form.
    const fs::path odd = temp / std::wstring{L'b', wchar_t(0xD800)};
#else
    // The byte 0xFF occurs nowhere in valid UTF-8, though Linux allows it in a name.
    const fs::path odd = temp / "b\xff";
#endif
    test::write_file(file, "/old/root");
    try {
        write_backup_location(native_file_system(), file, odd);
        // Reached only if nothing was thrown. The try block stands in for EXPECT_THROW because the
        // error code is checked too.
        ADD_FAILURE() << "a setting that reads back as another folder was written";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::illegal_byte_sequence);
    }
    EXPECT_EQ(test::read_file(file), "/old/root");
}

TEST_F(LocationFile, ReadOnlyFolderLeavesTheFileUnchanged) {
    if (!test::permission_bits_bind()) {
        GTEST_SKIP() << "permission bits do not bind here";
    }
    test::write_file(file, "/old/root");
    // Without write permission on the folder no entry can be added or replaced, and the next line
    // bars writing into the file itself. The execute bit stays so that the file can still be
    // reached.
    fs::permissions(temp.path(), fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_THROW(write_backup_location(native_file_system(), file, temp / "new"),
                 fs::filesystem_error);
    // Given back before the checks end, since entries cannot be removed from a folder without
    // write permission.
    fs::permissions(temp.path(), fs::perms::owner_all);
    EXPECT_EQ(test::read_file(file), "/old/root");
}

}  // namespace
}  // namespace larkspan::store
