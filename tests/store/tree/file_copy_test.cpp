// What a file's copy does when one of its calls fails: the file is reported, or, where
// only the file system's lack of times is to blame, copied without them; never copied a
// second time and passed off as exact.
#include "store/tree/file_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "store/fs/native_file_system.h"
#include "store/tree/file_record.h"
#include "store/tree/tree_copy.h"
#include "support/fault_file_system.h"
#include "support/file_times.h"
#include "support/temp_dir.h"
#include "support/tree_contents.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;
using test::Call;
using test::FaultFileSystem;

TEST(FileCopy, AFailedCallReportsTheFileUnlessTheFileSystemCannotKeepTimes) {
    struct Case {
        const char* what;
        Call call;
        std::errc error;
        bool reported;  // otherwise copied, without times
    };
    const Case cases[] = {
        {"the source cannot be opened", Call::open_file, std::errc::permission_denied, true},
        {"the copy cannot be made", Call::create_file, std::errc::permission_denied, true},
        {"the content cannot be copied", Call::copy_range, std::errc::file_too_large, true},
        {"the times cannot be set", Call::set_times, std::errc::permission_denied, true},
        {"the file system keeps no times", Call::set_times, std::errc::not_supported, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir temp;
        const fs::path src = temp / "src";
        const fs::path dst = temp / "dst";
        test::write_file(src / "Cookies", "cookies");
        test::write_file(src / "History", "history");
        test::set_file_times(src / "Cookies", test::odd_times(1));
        test::set_file_times(src / "History", test::odd_times(2));
        // The source's call on the source's file, the others on the copy.
        const fs::path at = c.call == Call::open_file ? src / "Cookies" : dst / "Cookies";
        FaultFileSystem fs(
            native_file_system(),
            {.nth = 1, .kind = c.call, .path = at, .error = std::make_error_code(c.error)});
        const auto skipped =
            copy_with_progress(fs, src, dst, [](const CopyProgress&) {}, {.workers = 0});
        ASSERT_TRUE(fs.hit()) << "the fault was never reached";
        EXPECT_EQ(test::read_file(dst / "History"), "history");
        EXPECT_EQ(test::file_times(dst / "History").modify, test::odd_times(2).modify);
        const auto log = fs.log();
        EXPECT_LE(std::count_if(log.begin(), log.end(),
                                [&](const test::CallRecord& call) {
                                    return call.kind == Call::create_file &&
                                           call.path == dst / "Cookies";
                                }),
                  1)
            << "one copy of the file, never a second";
        if (c.reported) {
            ASSERT_EQ(skipped.size(), 1u);
            EXPECT_EQ(skipped[0].path, "Cookies");
            EXPECT_EQ(skipped[0].reason, std::make_error_code(c.error).message());
            EXPECT_FALSE(fs::exists(dst / "Cookies")) << "nothing under its name";
        } else {
            EXPECT_TRUE(skipped.empty());
            EXPECT_EQ(test::read_file(dst / "Cookies"), "cookies");
            EXPECT_NE(test::file_times(dst / "Cookies").modify, test::odd_times(1).modify);
        }
    }
}

// A sparse file's copy holds its data where the source does and holes elsewhere: it takes
// about the room the source takes, reads the same, and hashes as what it reads (its holes
// as zeros). Where the system cannot tell the holes or keep them, the copy is whole and
// still exact.
TEST(FileCopy, ASparseFileKeepsItsHolesItsContentAndItsHash) {
    constexpr std::uint64_t mib = 1024 * 1024;
    struct Case {
        const char* what;
        bool hash;
        std::optional<Call> unsupported;  // a call the file system says it cannot make
        bool holes_kept;
    };
    const Case cases[] = {
        {"copied inside the system", false, std::nullopt, true},
        {"hashed on its way", true, std::nullopt, true},
        {"the holes cannot be told", true, Call::data_ranges, false},
        {"the copy keeps no holes", true, Call::set_size, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir temp;
        // Data at the start, in the middle and at the very end; and a file whose end is a
        // hole.
        if (!test::write_sparse_file(temp / "src" / "Sparse", 16 * mib,
                                     {{0, "head"}, {8 * mib, "middle"}, {16 * mib - 4, "tail"}}) ||
            !test::write_sparse_file(temp / "src" / "Trailing", 8 * mib, {{mib, "only"}})) {
            GTEST_SKIP() << "this file system keeps no holes";
        }
        test::Fault fault;
        if (c.unsupported) {
            fault = {.nth = 1,
                     .kind = c.unsupported,
                     .error = std::make_error_code(std::errc::function_not_supported),
                     .onwards = true};
        }
        FaultFileSystem fs(native_file_system(), fault);
        std::map<std::string, ContentHash> hashes;
        CopyOptions options{.workers = 0, .hash = c.hash};
        options.file_copied = [&](const PathText& rel_path, const FileOutcome& outcome) {
            if (outcome.hash) {
                hashes[fs::path(rel_path).string()] = *outcome.hash;
            }
        };
        const auto skipped = copy_with_progress(
            fs, temp / "src", temp / "dst", [](const CopyProgress&) {}, options);
        EXPECT_TRUE(skipped.empty());
        for (const char* name : {"Sparse", "Trailing"}) {
            SCOPED_TRACE(name);
            const std::string content = test::read_file(temp / "src" / name);
            EXPECT_EQ(test::read_file(temp / "dst" / name), content);
            if (c.hash) {
                EXPECT_EQ(hashes[name], hash_of(content));
            }
            const std::uint64_t on_disk = test::bytes_on_disk(temp / "dst" / name);
            if (c.holes_kept) {
                EXPECT_LE(on_disk, test::bytes_on_disk(temp / "src" / name) + mib);
            } else {
                EXPECT_GE(on_disk, fs::file_size(temp / "dst" / name));
            }
        }
    }
}

#ifndef _WIN32
// The permission bits alone come over, from a source and from a record alike (a manifest
// may be edited by anyone who may write to it): a copy is never setuid, setgid or sticky.
TEST(FileCopy, ACopyCarriesThePermissionBitsAloneWhateverTheSourceOrARecordSays) {
    struct Case {
        const char* what;
        unsigned source;                   // the source file's mode
        std::optional<unsigned> recorded;  // the bits a record gives instead
        bool read_only;
        unsigned copied;  // the copy's mode, and the bits the outcome records
    };
    const Case cases[] = {
        {"a setuid source", 04755, std::nullopt, false, 0755},
        {"a setgid, sticky source backed up", 03775, std::nullopt, true, 0555},
        {"a record of setuid and setgid", 0644, 06777, false, 0777},
        {"a record of a sticky file", 0600, 01644, false, 0644},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test::TempDir temp;
        test::write_file(temp / "src" / "f", "content");
        fs::create_directories(temp / "dst");
        fs::permissions(temp / "src" / "f", static_cast<fs::perms>(c.source));
        FileSystem& disk = native_file_system();
        const auto from = disk.open_folder(temp / "src", false);
        const auto to = disk.open_folder(temp / "dst", false);
        ASSERT_TRUE(from && to);
        FileRecord record{7, {}, c.recorded.value_or(0), {}};
        FileRules rules;
        rules.read_only = c.read_only;
        const FileOutcome outcome =
            copy_file(disk, **from, "f", **to, rules, c.recorded ? &record : nullptr);
        ASSERT_EQ(outcome.kind, FileOutcome::Kind::copied) << outcome.error.message();
        EXPECT_EQ(static_cast<unsigned>(fs::status(temp / "dst" / "f").permissions()), c.copied);
        EXPECT_EQ(outcome.bits, c.read_only ? (c.copied | 0220) : c.copied);
        EXPECT_EQ(test::read_file(temp / "dst" / "f"), "content");
    }
}
#endif

}  // namespace
}  // namespace larkspan::store
