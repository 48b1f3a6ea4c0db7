#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "support/program_run.h"

extern char** environ;

namespace larkspan::test {

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::seconds wait_limit{120};

std::vector<std::string> environment_of(const ProgramCall& call) {
    std::vector<std::string> result;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        if (call.environment.count(name) == 0) {
            result.push_back(entry);
        }
    }
    for (const auto& [name, value] : call.environment) {
        if (value) {
            result.push_back(name + "=" + *value);
        }
    }
    return result;
}

}  // namespace

struct RunningProgram::State {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
    std::string out_text;
    std::string err_text;
    bool ended = false;
    int exit_code = -1;

    // Reads what is there, waiting up to `timeout_ms`; false once both streams have ended.
    bool pump(int timeout_ms) {
        pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
        const int ready = poll(fds, 2, timeout_ms);
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        bool open = false;
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? out : err;
            if (fd < 0) {
                continue;
            }
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                char buffer[4096];
                const ssize_t got = read(fd, buffer, sizeof buffer);
                if (got > 0) {
                    (i == 0 ? out_text : err_text).append(buffer, static_cast<std::size_t>(got));
                } else if (got == 0 || errno != EINTR) {
                    close(fd);
                    fd = -1;
                    continue;
                }
            }
            open = true;
        }
        return open;
    }

    void reap(bool block) {
        if (ended) {
            return;
        }
        int status = 0;
        const pid_t got = waitpid(pid, &status, block ? 0 : WNOHANG);
        if (got == pid) {
            ended = true;
            exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        }
    }
};

RunningProgram::RunningProgram(const ProgramCall& call) : state_(std::make_unique<State>()) {
    int in_pipe[2];
    int out_pipe[2];
    int err_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
        pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make pipes");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    const std::string folder = call.working_folder.string();
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    const std::string program = call.program.string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : call.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = environment_of(call);
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    // Started as a shell starts it: a closed pipe ends it unless it says otherwise (this
    // process ignores that, below).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const int spawned =
        posix_spawn(&state_->pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (spawned != 0) {
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(err_pipe[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawned));
    }
    // Small inputs only: the pipe takes them whole.
    signal(SIGPIPE, SIG_IGN);
    [[maybe_unused]] const auto written = write(in_pipe[1], call.input.data(), call.input.size());
    close(in_pipe[1]);
    state_->out = out_pipe[0];
    state_->err = err_pipe[0];
}

RunningProgram::~RunningProgram() {
    state_->reap(false);
    if (!state_->ended) {
        kill(state_->pid, SIGKILL);
        state_->reap(true);
    }
    for (const int fd : {state_->out, state_->err}) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

bool RunningProgram::wait_for_err(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (state_->err_text.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || !state_->pump(10)) {
            return state_->err_text.find(text) != std::string::npos;
        }
    }
    return true;
}

void RunningProgram::interrupt() {
    kill(state_->pid, SIGINT);
}

ProgramEnd RunningProgram::wait() {
    const auto deadline = std::chrono::steady_clock::now() + wait_limit;
    ProgramEnd end;
    while (state_->pump(20)) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(state_->pid, SIGKILL);
            end.timed_out = true;
            break;
        }
    }
    state_->reap(true);
    end.exit_code = state_->exit_code;
    end.out = state_->out_text;
    end.err = state_->err_text;
    return end;
}

ProgramEnd run_program(const ProgramCall& call) {
    RunningProgram running(call);
    return running.wait();
}

fs::path program_beside_tests(const fs::path& relative) {
    return (fs::read_symlink("/proc/self/exe").parent_path() / relative).lexically_normal();
}

}  // namespace larkspan::test
