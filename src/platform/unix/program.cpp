#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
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

// Texts as the argument and environment lists of execve take them: null-terminated.
class TextList {
  public:
    explicit TextList(std::vector<std::string> texts) : texts_(std::move(texts)) {
        for (auto& text : texts_) {
            pointers_.push_back(text.data());
        }
        pointers_.push_back(nullptr);
    }
    char* const* get() { return pointers_.data(); }

  private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

// In the program started, before it runs: no signal blocked and none ignored, whatever this
// program had; its standard streams on the null device; every other descriptor closed by
// the exec. Only calls a process may make between fork and exec.
void ready_for_exec() {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        sigaction(signal, &defaults, nullptr);  // refused for the few that cannot change
    }
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            ::dup2(null, stream);
        }
        if (null > STDERR_FILENO) {
            ::close(null);
        }
    }
#ifdef SYS_close_range
    constexpr unsigned close_on_exec = 4;  // CLOSE_RANGE_CLOEXEC
    if (::syscall(SYS_close_range, 3U, ~0U, close_on_exec) == 0) {
        return;
    }
#endif
    const long limit = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
    for (int fd = 3; fd < limit; ++fd) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

// Tells the parent why the start failed, then ends this process.
[[noreturn]] void report_and_exit(int write_end, int error) {
    [[maybe_unused]] const auto written = ::write(write_end, &error, sizeof error);
    ::_exit(127);
}

}  // namespace

void start_detached(const Launch& launch) {
    // Everything the new process needs is made here: between fork and exec only the calls a
    // process may make there are made.
    const std::string program = launch.program.string();
    std::vector<std::string> arguments{launch.name.value_or(program)};
    arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
    TextList argv(std::move(arguments));
    std::vector<std::string> inherited;
    if (!launch.environment) {
        for (char** variable = environ; *variable != nullptr; ++variable) {
            inherited.emplace_back(*variable);
        }
    }
    TextList envp(launch.environment ? *launch.environment : std::move(inherited));
    const std::string folder = launch.working_folder.string();

    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) {
        fail(errno, launch.program);
    }
    FileDescriptor read_end(ends[0]);
    FileDescriptor write_end(ends[1]);
    // Started by a child that ends at once, so the program is nobody's child here: it is
    // never left to wait for, and lives on in a session of its own.
    const pid_t middle = ::fork();
    if (middle < 0) {
        fail(errno, launch.program);
    }
    if (middle == 0) {
        ::setsid();
        const pid_t started = ::fork();
        if (started < 0) {
            report_and_exit(write_end.get(), errno);
        }
        if (started > 0) {
            ::_exit(0);
        }
        ready_for_exec();
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
            report_and_exit(write_end.get(), errno);
        }
        ::execve(program.c_str(), argv.get(), envp.get());
        report_and_exit(write_end.get(), errno);
    }
    write_end.reset();
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes at the exec, or carries why there was none.
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(read_end.get(), &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof error)) {
        fail(error, launch.program);
    }
}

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
