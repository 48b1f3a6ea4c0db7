// What a file's copy does when one of its calls fails: the file is reported, or, where
// only the file system's lack of times is to blame, copied without them; never copied a
// second time and passed off as exact.
#include "store/tree/file_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "store/fs/native_file_system.h"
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

}  // namespace
}  // namespace larkspan::store
