#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <ctime>

namespace larkspan::platform {
namespace {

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
