// Windows only: the shell's open action reports a readable reason when it fails, and is
// given a name it can open for a folder past the old path limit.
#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "platform/file_identity.h"
#include "platform/open_folder.h"
#include "platform/windows/long_name.h"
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

TEST(OpenFolder, AFolderPastTheOldLimitIsGivenToTheShellByAShortName) {
    const test::TempDir temp;
    std::filesystem::path folder = temp / "Backups";
    while (folder.native().size() < 300) {
        folder /= std::wstring(50, L'L');
    }
    std::filesystem::create_directories(long_name(folder));
    const auto name = shell_name(folder);
    EXPECT_LT(name.native().size(), 260u) << name;
    EXPECT_EQ(name.native().rfind(L"\\\\?\\", 0), std::wstring::npos) << "not the long form";
    const auto identity = file_identity(name);
    ASSERT_TRUE(identity.has_value()) << name;
    EXPECT_EQ(identity, file_identity(folder)) << "the same folder";

    const auto near = temp / "Backups";
    EXPECT_EQ(shell_name(near), near) << "a short name stays as it is";
}

}  // namespace
}  // namespace larkspan::platform
