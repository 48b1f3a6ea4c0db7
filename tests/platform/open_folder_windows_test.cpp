// Windows only: the shell's open action reports a readable reason when it fails.
#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "platform/open_folder.h"
#include "support/temp_dir.h"

namespace larkspan::platform {
namespace {

TEST(OpenFolder, MissingFolderGivesAReadableReason) {
    const test::TempDir temp;
    try {
        open_folder(temp / u8"Jos\u00e9 is not here");
        ADD_FAILURE() << "opening a missing folder succeeded";
    } catch (const std::system_error& failure) {
        EXPECT_FALSE(std::string(failure.what()).empty());
        EXPECT_NE(failure.code().value(), 0);
    }
}

}  // namespace
}  // namespace larkspan::platform
