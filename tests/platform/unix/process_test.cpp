// Linux only: nice and the I/O class are the calling thread's, and pass to the threads it
// starts.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "platform/process.h"

namespace larkspan::platform {
namespace {

struct Priority {
    int nice = 0;
    long io_class = 0;
};

Priority of_this_thread() {
    constexpr int ioprio_who_process = 1;
    constexpr int ioprio_class_shift = 13;
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    return {getpriority(PRIO_PROCESS, thread),
            syscall(SYS_ioprio_get, ioprio_who_process, 0) >> ioprio_class_shift};
}

TEST(BackgroundPriority, LowersTheCallerAndWhatItStartsLater) {
    constexpr long idle_class = 3;
    const Priority before = of_this_thread();
    Priority caller;
    Priority started_later;
    // On a thread of its own, so the test program's own priority stays as it is.
    std::thread([&] {
        enter_background_priority();
        caller = of_this_thread();
        std::thread([&] { started_later = of_this_thread(); }).join();
    }).join();

    EXPECT_EQ(caller.nice, 19);
    EXPECT_EQ(caller.io_class, idle_class);
    EXPECT_EQ(started_later.nice, 19);
    EXPECT_EQ(started_later.io_class, idle_class);
    EXPECT_EQ(of_this_thread().nice, before.nice);
    EXPECT_EQ(of_this_thread().io_class, before.io_class);
}

}  // namespace
}  // namespace larkspan::platform
