#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/standard_streams.h"

namespace larkspan::platform {

void ready_standard_streams() noexcept {
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(stream, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free number: this one, as the lower ones are open by now.
            static_cast<void>(open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY));
        }
    }
    // Programs it starts get the default back (run_program).
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace larkspan::platform
