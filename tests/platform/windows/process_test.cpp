// Windows only: the process's background mode, or the idle class where it is unknown.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/process.h"

namespace larkspan::platform {
namespace {

// ERROR_PROCESS_MODE_ALREADY_BACKGROUND, which MinGW's headers lack.
constexpr DWORD already_background = 402;

TEST(BackgroundPriority, EntersTheBackgroundModeOrTheIdleClass) {
    const HANDLE self = GetCurrentProcess();
    ASSERT_NO_THROW(enter_background_priority());
    // Once in the mode, asking again is refused: proof that it is on.
    const bool background = !SetPriorityClass(self, PROCESS_MODE_BACKGROUND_BEGIN) &&
                            GetLastError() == already_background;
    const bool idle = GetPriorityClass(self) == IDLE_PRIORITY_CLASS;
    EXPECT_TRUE(background || idle);
    // Back to normal, so the other tests run as before.
    if (background) {
        EXPECT_TRUE(SetPriorityClass(self, PROCESS_MODE_BACKGROUND_END));
    }
    EXPECT_TRUE(SetPriorityClass(self, NORMAL_PRIORITY_CLASS));
}

}  // namespace
}  // namespace larkspan::platform
