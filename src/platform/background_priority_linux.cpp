#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/background_priority.h"

namespace larkspan::platform {

namespace {

// From the kernel's ioprio.h, which the C library does not wrap.
constexpr int ioprio_who_process = 1;
constexpr int ioprio_class_idle = 3;
constexpr int ioprio_class_shift = 13;

constexpr int lowest_nice = 19;

}  // namespace

void enter_background_priority() {
    // Both act on the calling thread when given 0 (Linux keeps them per thread).
    if (setpriority(PRIO_PROCESS, 0, lowest_nice) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot lower the priority");
    }
    if (syscall(SYS_ioprio_set, ioprio_who_process, 0, ioprio_class_idle << ioprio_class_shift) !=
        0) {
        throw std::system_error(errno, std::generic_category(), "cannot lower the disk priority");
    }
}

}  // namespace larkspan::platform
