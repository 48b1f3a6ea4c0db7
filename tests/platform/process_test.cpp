#include "platform/process.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace larkspan::platform {
namespace {

namespace fs = std::filesystem;

TEST(ExecutablePath, NamesThisProgram) {
    const fs::path path = executable_path();
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path.stem(), "platform_tests");
    EXPECT_TRUE(fs::is_regular_file(path));
}

TEST(Environment, ReadsValuesBeyondAscii) {
    const fs::path values[] = {
        "plain",
        fs::path(u8"C:\\Users\\Jos\u00e9\\AppData\\Local"),
        fs::path(u8"/home/\U0001F600/data"),
    };
    for (const auto& value : values) {
        test::set_environment("LARKSPAN_TEST_VARIABLE", &value);
        EXPECT_EQ(environment_path("LARKSPAN_TEST_VARIABLE"), value);
    }
    test::set_environment("LARKSPAN_TEST_VARIABLE", nullptr);
    EXPECT_EQ(environment_path("LARKSPAN_TEST_VARIABLE"), std::nullopt);
}

}  // namespace
}  // namespace larkspan::platform
