// Windows only: the process's background mode.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/background_priority.h"

namespace larkspan::platform {
namespace {

TEST(BackgroundPriority, EntersTheBackgroundMode) {
    ASSERT_NO_THROW(enter_background_priority());
    // Once in it, asking again is refused: proof that the mode is on. Then back out,
    // so the other tests run as before.
    EXPECT_FALSE(SetPriorityClass(GetCurrentProcess(), PROCESS_MODE_BACKGROUND_BEGIN));
    EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), PROCESS_MODE_BACKGROUND_END));
}

}  // namespace
}  // namespace larkspan::platform
