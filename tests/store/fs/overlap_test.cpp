#include "store/fs/overlap.h"

#include <gtest/gtest.h>

#include "store/fs/native_file_system.h"
#include "support/fault_file_system.h"
#include "support/temp_dir.h"

namespace larkspan::store {
namespace {

namespace fs = std::filesystem;

// Backups kept apart from the data folder, asked about while the system fails to tell what
// the data folder is: a folder that stands but cannot be looked at could be the other one
// under a second name, so the question is refused, never answered "apart"; one that went
// meanwhile holds nothing.
TEST(FoldersOverlap, AFolderWhoseIdentityCannotBeReadIsNeverTakenForApart) {
    const test::TempDir temp;
    const fs::path data = temp / "User Data";
    const fs::path root = temp / "Backups";
    fs::create_directories(data);
    fs::create_directories(root);
    ASSERT_FALSE(folders_overlap(native_file_system(), root, data));
    struct Case {
        const char* what;
        std::errc error;
        bool refused;
    };
    const Case cases[] = {
        {"unreadable", std::errc::io_error, true},
        {"denied", std::errc::permission_denied, true},
        {"gone meanwhile", std::errc::no_such_file_or_directory, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::FaultFileSystem failing(native_file_system(), {.nth = 1,
                                                             .kind = test::Call::identity,
                                                             .path = data,
                                                             .error = std::make_error_code(c.error),
                                                             .onwards = true});
        if (!c.refused) {
            EXPECT_FALSE(folders_overlap(failing, root, data));
            continue;
        }
        try {
            folders_overlap(failing, root, data);
            ADD_FAILURE() << "answered without knowing";
        } catch (const fs::filesystem_error& refusal) {
            EXPECT_EQ(refusal.code(), std::make_error_code(c.error));
            EXPECT_EQ(refusal.path1(), data);
        }
    }
}

}  // namespace
}  // namespace larkspan::store
