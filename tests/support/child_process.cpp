#include "support/child_process.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace larkspan::test {

namespace fs = std::filesystem;

namespace {

// A child that runs longer is stuck: it is ended, and the test fails instead of hanging.
constexpr std::chrono::seconds wait_limit{120};
constexpr std::chrono::milliseconds poll_interval{2};

bool has_appeared(const fs::path& file) {
    std::error_code error;
    return fs::exists(file, error);
}

}  // namespace

void stand_still_at(const fs::path& reached) {
    std::ofstream(reached) << "here";
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

#ifdef _WIN32
ChildEnd run_this_program_until(const std::vector<std::string>& arguments,
                                const fs::path& reached) {
    wchar_t self[32768];
    const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
    std::wstring command_line = L"\"" + std::wstring(self, length) + L"\"";
    for (const auto& argument : arguments) {
        // Test arguments hold no quotes or spaces.
        command_line += L" " + fs::path(argument).wstring();
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        throw std::runtime_error("cannot start the child process");
    }
    CloseHandle(process.hThread);
    ChildEnd end;
    const auto deadline = std::chrono::steady_clock::now() + wait_limit;
    for (;;) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            end.exit_code = static_cast<int>(code);
            break;
        }
        end.timed_out = std::chrono::steady_clock::now() > deadline;
        if (has_appeared(reached) || end.timed_out) {
            TerminateProcess(process.hProcess, 137);
            WaitForSingleObject(process.hProcess, INFINITE);
            end.killed = !end.timed_out;
            break;
        }
        std::this_thread::sleep_for(poll_interval);
    }
    CloseHandle(process.hProcess);
    return end;
}
#else
ChildEnd run_this_program_until(const std::vector<std::string>& arguments,
                                const fs::path& reached) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start the child process");
    }
    ChildEnd end;
    const auto deadline = std::chrono::steady_clock::now() + wait_limit;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            end.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (ended < 0 && errno != EINTR) {
            throw std::runtime_error("cannot wait for the child process");
        }
        end.timed_out = std::chrono::steady_clock::now() > deadline;
        if (has_appeared(reached) || end.timed_out) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            end.killed = !end.timed_out;
            break;
        }
        std::this_thread::sleep_for(poll_interval);
    }
    return end;
}
#endif

}  // namespace larkspan::test
