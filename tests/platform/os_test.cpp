#include <gtest/gtest.h>

#include <ctime>

#include "platform/environment.h"
#include "platform/executable_path.h"
#include "platform/local_time.h"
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

TEST(LocalTime, MatchesTheClock) {
    const std::time_t before = std::time(nullptr);
    std::tm now = local_time_now();
    const std::time_t after = std::time(nullptr);
    const std::time_t read_back = std::mktime(&now);
    EXPECT_LE(before, read_back);
    EXPECT_LE(read_back, after);
}

}  // namespace
}  // namespace larkspan::platform
