#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/interrupt.h"
#include "platform/unix/file_descriptor.h"

namespace larkspan::platform {

namespace {

constexpr int watched[] = {SIGINT, SIGTERM, SIGHUP};
constexpr char stop_watching = 's';

// Where the signal handler writes: a handler may do little else, so the watching thread
// does the rest. The one piece of state a handler can reach.
std::atomic<int> signal_pipe{-1};

extern "C" void on_signal(int number) {
    const int saved = errno;
    const char byte = static_cast<char>(number);
    const int fd = signal_pipe.load();
    if (fd >= 0) {
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

struct InterruptWatch::State {
    std::function<void()> on_interrupt;
    FileDescriptor read_end;
    FileDescriptor write_end;
    std::atomic<bool> interrupted{false};
    struct sigaction previous[std::size(watched)]{};
    std::thread watcher;
};

InterruptWatch::InterruptWatch(std::function<void()> on_interrupt)
    : state_(std::make_unique<State>()) {
    state_->on_interrupt = std::move(on_interrupt);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot watch for Ctrl-C");
    }
    state_->read_end = FileDescriptor(fds[0]);
    state_->write_end = FileDescriptor(fds[1]);
    signal_pipe = state_->write_end.get();
    state_->watcher = std::thread([state = state_.get()] {
        for (;;) {
            char byte = 0;
            const ssize_t got = ::read(state->read_end.get(), &byte, 1);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0 || byte == stop_watching) {
                return;
            }
            state->interrupted = true;
            state->on_interrupt();
        }
    });
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(watched); ++i) {
        sigaction(watched[i], &action, &state_->previous[i]);
    }
}

InterruptWatch::~InterruptWatch() {
    for (std::size_t i = 0; i < std::size(watched); ++i) {
        sigaction(watched[i], &state_->previous[i], nullptr);
    }
    signal_pipe = -1;
    const char byte = stop_watching;
    [[maybe_unused]] const auto written = ::write(state_->write_end.get(), &byte, 1);
    state_->watcher.join();
}

bool InterruptWatch::interrupted() const {
    return state_->interrupted;
}

int interrupted_exit_code() noexcept {
    return 128 + SIGINT;
}

}  // namespace larkspan::platform
