#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>

#include "platform/program.h"
#include "platform/unix/file_descriptor.h"

extern char** environ;

namespace larkspan::platform {

namespace {

[[noreturn]] void fail(int error, const std::filesystem::path& program) {
    throw std::system_error(error, std::generic_category(), "cannot run " + program.string());
}

// Spawn's file actions, released however the start ends.
class FileActions {
  public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_{};
};

// Spawn's attributes, released however the start ends: the program started gets the
// default handling of a closed pipe back, which this one may ignore
// (ready_standard_streams).
class SpawnAttributes {
  public:
    SpawnAttributes() {
        posix_spawnattr_init(&attributes_);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes_, &defaults);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

  private:
    posix_spawnattr_t attributes_{};
};

}  // namespace

ProgramEnd run_program(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments) {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) {
        fail(errno, program);
    }
    FileDescriptor read_end(ends[0]);
    FileDescriptor write_end(ends[1]);

    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), STDERR_FILENO);

    std::vector<char*> argv;
    std::string program_text = program.string();
    argv.push_back(program_text.data());
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const SpawnAttributes attributes;
    pid_t pid = 0;
    const int started = posix_spawn(&pid, program_text.c_str(), actions.get(), attributes.get(),
                                    argv.data(), environ);
    write_end.reset();  // so the read below ends when the program does
    if (started != 0) {
        fail(started, program);
    }

    ProgramEnd end;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t n = read(read_end.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        const std::size_t room =
            program_output_limit - std::min(program_output_limit, end.output.size());
        end.output.append(buffer.data(), std::min(room, static_cast<std::size_t>(n)));
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            fail(errno, program);
        }
    }
    end.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return end;
}

}  // namespace larkspan::platform
