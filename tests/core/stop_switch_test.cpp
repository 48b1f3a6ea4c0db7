#include "core/stop_switch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "store/fault/stopped.h"

namespace larkspan {
namespace {

// The job held at its point of no return is stopped at once, though the hold lasts: a
// window that goes away while it asks must not wait on the job forever.
TEST(StopSwitchTest, AStopEndsTheWaitOfAHeldJobWhileTheHoldLasts) {
    StopSwitch stop;
    std::promise<void> waiting;
    std::future<void> said = waiting.get_future();
    std::future<bool> stopped;
    // Declared last, so it ends first: the job's thread is never joined while it is held.
    StopSwitch::Hold hold = stop.hold();
    ASSERT_TRUE(hold);
    stopped = std::async(std::launch::async, [&] {
        try {
            stop.pass_point_of_no_return([&waiting] { waiting.set_value(); });
            return false;
        } catch (const store::Stopped&) {
            return true;
        }
    });
    ASSERT_EQ(said.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "it did not wait for the hold";
    EXPECT_TRUE(stop.request_stop());
    const bool ended = stopped.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    hold = {};  // lets a job that missed the stop through, so the test ends either way
    EXPECT_TRUE(ended) << "it still waited for the hold";
    EXPECT_TRUE(stopped.get());
}

}  // namespace
}  // namespace larkspan
