#include "platform/process.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace larkspan::platform {

namespace {

// From the kernel's ioprio.h, which the C library does not wrap.
constexpr int ioprio_who_process = 1;
constexpr int ioprio_class_idle = 3;
constexpr int ioprio_class_shift = 13;

constexpr int lowest_nice = 19;

}  // namespace

unsigned long process_id() {
    return static_cast<unsigned long>(getpid());
}

std::filesystem::path executable_path() noexcept {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : path;
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return arguments;
}

std::filesystem::path path_from_argument(const std::string& argument) {
    return std::filesystem::path(argument);  // the system's own bytes, whatever they are
}

std::optional<std::filesystem::path> environment_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::filesystem::path{value};
}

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
