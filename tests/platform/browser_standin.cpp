// Stands in for a browser's process in the tests: copied under a browser's program name into
// a folder like the browser's, it runs until it is ended, and answers the request to close
// (Linux: SIGTERM; Windows: WM_CLOSE to its window, as taskkill without /f sends it) as
// asked:
//   --on-close=exit    ends at once (the default)
//   --on-close=ignore  goes on running
//   --on-close=slow    ends two seconds later
//   --follow=PID       also ends once process PID, its parent, is gone, as a browser's
//                      child processes follow its main process
//   --cwd=DIR          works in DIR
//   --child            starts a copy of itself as its child process, with --type=renderer
//                      and --follow=its own id, as a browser starts its renderers
//   --record=FILE      once it answers a request to close, writes its arguments, its working folder
//   and its environment,
//                      a line each ("arg ...", "cwd ...", "env NAME=value"), its id
//                      ("pid N"), its parent's and its session's (Linux: "ppid N", "sid N"),
//                      and where its output goes ("stdout PATH", or "stdout none"), to FILE;
//                      without it, to the file BROWSER_STANDIN_RECORD names, where set
// Any other argument ("--type=renderer") is only kept.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>

#include <atomic>
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds slow_close{2};

struct Options {
    std::string on_close = "exit";
    bool child = false;
    long follow = 0;
    std::string record;
    std::string cwd;
};

Options read_options(const std::vector<std::string>& arguments) {
    Options options;
    for (const std::string& argument : arguments) {
        const auto value = [&argument](std::string_view name) -> std::optional<std::string> {
            if (argument.rfind(name, 0) == 0) {
                return argument.substr(name.size());
            }
            return std::nullopt;
        };
        if (auto on_close = value("--on-close=")) {
            options.on_close = *on_close;
        } else if (argument == "--child") {
            options.child = true;
        } else if (auto follow = value("--follow=")) {
            options.follow = std::stol(*follow);
        } else if (auto record = value("--record=")) {
            options.record = *record;
        } else if (auto cwd = value("--cwd=")) {
            options.cwd = *cwd;
        }
    }
    return options;
}

// What the system says of this process, as lines of the record.
std::string process_lines();

// Written whole under another name, then renamed: a reader never sees half of it.
void record(const std::string& file, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment) {
    const std::string part = file + ".part";
    {
        std::ofstream out(part, std::ios::binary);
        out << process_lines();
        for (const auto& argument : arguments) {
            out << "arg " << argument << "\n";
        }
        const std::u8string cwd = fs::current_path().u8string();
        out << "cwd " << std::string(cwd.begin(), cwd.end()) << "\n";
        for (const auto& variable : environment) {
            out << "env " << variable << "\n";
        }
    }
    std::error_code error;
    fs::rename(part, file, error);
}

#ifdef _WIN32

std::string utf8(const std::wstring& wide) {
    const std::u8string text = fs::path(wide).u8string();
    return std::string(text.begin(), text.end());
}

std::string process_lines() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    return "pid " + std::to_string(GetCurrentProcessId()) + "\nstdout " +
           (output == nullptr || output == INVALID_HANDLE_VALUE ? "none" : "some") + "\n";
}

void start_child() {
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring command_line = L"\"" + std::wstring(own) + L"\" --type=renderer --follow=" +
                                std::to_wstring(GetCurrentProcessId());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (CreateProcessW(own, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

const Options* options_in_use = nullptr;
HANDLE followed = nullptr;

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CLOSE) {
        if (options_in_use->on_close == "slow") {
            SetTimer(window, 1, static_cast<UINT>(slow_close.count() * 1000), nullptr);
        } else if (options_in_use->on_close != "ignore") {
            PostQuitMessage(0);
        }
        return 0;
    }
    if (message == WM_TIMER) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

int run(const Options& options, const std::function<void()>& ready) {
    options_in_use = &options;
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"BrowserStandIn";
    RegisterClassW(&window_class);
    CreateWindowW(L"BrowserStandIn", L"Stand-in", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                  200, 100, nullptr, nullptr, window_class.hInstance, nullptr);
    ready();  // its window takes a request to close from now on
    if (options.follow != 0) {
        followed = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(options.follow));
    }
    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        const DWORD handles = followed != nullptr ? 1 : 0;
        const DWORD woke = MsgWaitForMultipleObjects(handles, &followed, FALSE, 1000, QS_ALLINPUT);
        if (handles == 1 && woke == WAIT_OBJECT_0) {
            return 0;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return 0;
            }
            DispatchMessageW(&message);
        }
        if (std::chrono::steady_clock::now() - started > std::chrono::minutes(2)) {
            return 0;  // never outlives a test run
        }
    }
}

#else

std::string process_lines() {
    std::error_code error;
    const fs::path output = fs::read_symlink("/proc/self/fd/1", error);
    return "pid " + std::to_string(getpid()) + "\nppid " + std::to_string(getppid()) + "\nsid " +
           std::to_string(getsid(0)) + "\nstdout " + (error ? "none" : output.string()) + "\n";
}

void start_child() {
    const std::string own = fs::read_symlink("/proc/self/exe").string();
    const std::string follow = "--follow=" + std::to_string(getpid());
    if (fork() == 0) {
        execl(own.c_str(), own.c_str(), "--type=renderer", follow.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
}

std::atomic<bool> asked_to_close{false};

extern "C" void on_term(int) {
    asked_to_close = true;
}

int run(const Options& options, const std::function<void()>& ready) {
    if (options.on_close == "ignore") {
        signal(SIGTERM, SIG_IGN);
    } else if (options.on_close == "slow") {
        signal(SIGTERM, on_term);
    }
    ready();  // a request to close is answered as asked from now on
    const auto started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point asked{};
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (asked_to_close && asked == std::chrono::steady_clock::time_point{}) {
            asked = std::chrono::steady_clock::now();
        }
        if (asked != std::chrono::steady_clock::time_point{} &&
            std::chrono::steady_clock::now() - asked >= slow_close) {
            return 0;
        }
        // Its parent, which ends: then this one is given to another.
        if (options.follow != 0 && getppid() != static_cast<pid_t>(options.follow)) {
            return 0;
        }
        if (std::chrono::steady_clock::now() - started > std::chrono::minutes(2)) {
            return 0;  // never outlives a test run
        }
    }
}

#endif

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(utf8(argv[i]));
    }
    std::vector<std::string> environment;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
            environment.push_back(utf8(entry));
        }
        FreeEnvironmentStringsW(strings);
    }
#else
extern char** environ;

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        environment.emplace_back(*variable);
    }
#endif
    Options options = read_options(arguments);
    if (const char* record = std::getenv("BROWSER_STANDIN_RECORD");
        options.record.empty() && record != nullptr) {
        options.record = record;
    }
    if (!options.cwd.empty()) {
        std::error_code error;
        fs::current_path(fs::path(std::u8string(options.cwd.begin(), options.cwd.end())), error);
    }
    if (options.child) {
        start_child();
    }
    // Written once it answers a request to close, so that a test that waits for the record
    // never asks too early.
    return run(options, [&] {
        if (!options.record.empty()) {
            record(options.record, arguments, environment);
        }
    });
}
