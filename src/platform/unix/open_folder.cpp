#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/open_folder.h"
#include "platform/unix/file_descriptor.h"

namespace larkspan::platform {

namespace {

// The desktop's own opener: it picks the user's file browser.
constexpr const char* opener_name = "xdg-open";

// The program `name` as found on PATH, or empty. Looked up before forking, where only
// async-signal-safe calls may follow.
std::string find_on_path(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view folders =
        path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto end = folders.find(':');
        const std::string_view folder = folders.substr(0, end);
        std::string candidate =
            std::string(folder.empty() ? "." : folder) + "/" + std::string(name);
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (end == std::string_view::npos) {
            return {};
        }
        folders.remove_prefix(end + 1);
    }
}

[[noreturn]] void tell_and_exit(int report_fd) noexcept {
    const int error = errno;
    [[maybe_unused]] const auto written = ::write(report_fd, &error, sizeof error);
    ::_exit(127);
}

}  // namespace

void open_folder(const std::filesystem::path& folder) {
    const std::string opener = find_on_path(opener_name);
    if (opener.empty()) {
        throw std::runtime_error(
            "No program to show folders was found: xdg-open is not installed.");
    }
    const std::string target = std::filesystem::absolute(folder).string();
    char* const argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(target.c_str()),
                          nullptr};

    // The child reports a failed start through this pipe; a successful exec closes it.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "Could not start xdg-open");
    }
    FileDescriptor report_read(fds[0]);
    FileDescriptor report_write(fds[1]);

    // Two forks: the opener becomes nobody's child, so it needs no waiting for, however
    // long the file browser it starts stays open. Only async-signal-safe calls below.
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::system_error(errno, std::generic_category(), "Could not start xdg-open");
    }
    if (child == 0) {
        ::setsid();
        const pid_t opener_pid = ::fork();
        if (opener_pid == 0) {
            const int null_fd = ::open("/dev/null", O_RDWR);
            if (null_fd >= 0) {
                ::dup2(null_fd, STDIN_FILENO);
                ::dup2(null_fd, STDOUT_FILENO);
                ::dup2(null_fd, STDERR_FILENO);
            }
            ::execve(argv[0], argv, environ);
            tell_and_exit(report_write.get());
        }
        if (opener_pid < 0) {
            tell_and_exit(report_write.get());
        }
        ::_exit(0);
    }
    report_write.reset();
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report_read.get(), &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof error)) {
        throw std::system_error(error, std::generic_category(), "Could not start xdg-open");
    }
}

}  // namespace larkspan::platform
