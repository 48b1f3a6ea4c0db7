#include "support/child_process.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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

namespace {

// What kill_self exits with on Windows, where there are no signals.
constexpr unsigned killed_exit_code = 137;

// A child that runs longer is stuck: it is ended, and the test fails instead of hanging.
constexpr std::chrono::seconds wait_limit{120};

}  // namespace

#ifdef _WIN32
ChildEnd run_this_program(const std::vector<std::string>& arguments) {
    wchar_t self[32768];
    const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
    std::wstring command_line = L"\"" + std::wstring(self, length) + L"\"";
    for (const auto& argument : arguments) {
        // Test arguments hold no quotes or spaces.
        command_line += L" " + std::filesystem::path(argument).wstring();
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        throw std::runtime_error("cannot start the child process");
    }
    CloseHandle(process.hThread);
    const auto limit_ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait_limit);
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(limit_ms.count())) ==
        WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hProcess);
        return {false, 1, true};
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return {code == killed_exit_code, static_cast<int>(code), false};
}

void kill_self() {
    TerminateProcess(GetCurrentProcess(), killed_exit_code);
    std::abort();
}
#else
ChildEnd run_this_program(const std::vector<std::string>& arguments) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (const auto& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start the child process");
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + wait_limit;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            break;
        }
        if (ended < 0 && errno != EINTR) {
            throw std::runtime_error("cannot wait for the child process");
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return {false, 1, true};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFSIGNALED(status)) {
        return {true, 0, false};
    }
    return {false, WEXITSTATUS(status), false};
}

void kill_self() {
    raise(SIGKILL);
    std::abort();
}
#endif

}  // namespace larkspan::test
