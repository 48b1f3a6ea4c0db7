#include <windows.h>

#include <string>
#include <thread>

#include "platform/browser_processes.h"
#include "platform/program.h"
#include "platform/windows/handle.h"
#include "platform/windows/process_owner.h"

namespace larkspan::platform {

namespace {

constexpr const wchar_t* browser_image_name = L"chrome.exe";

// taskkill itself ends in well under a second; the bound only guards against a hang.
constexpr DWORD taskkill_wait_limit_ms = 30'000;

void run_taskkill() {
    // The full path of the system's own taskkill, so no program of the same name in the
    // working folder or on PATH is started instead.
    const std::filesystem::path folder = system_folder();
    if (folder.empty()) {
        return;
    }
    const std::wstring program = (folder / L"taskkill.exe").wstring();
    std::wstring command_line = windows_command_line({program, L"/f", L"/im", browser_image_name});

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const Handle null_device(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                         OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (null_device.valid()) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = null_device.get();
        startup.hStdOutput = null_device.get();
        startup.hStdError = null_device.get();
    }
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr,
                        null_device.valid() ? TRUE : FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process)) {
        return;
    }
    const Handle process_handle(process.hProcess);
    const Handle thread_handle(process.hThread);
    WaitForSingleObject(process_handle.get(), taskkill_wait_limit_ms);
}

}  // namespace

// Only this user's processes count: another account's browser on the same machine is
// out of taskkill's reach and would hold every job for the whole wait.
bool browser_running() noexcept {
    try {
        return !processes_named(browser_image_name, runs_as_current_user).empty();
    } catch (...) {
        return false;  // only memory can run out here
    }
}

void kill_chrome() noexcept {
    try {
        run_taskkill();
        const auto deadline = std::chrono::steady_clock::now() + browser_exit_wait_limit;
        while (browser_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    } catch (...) {
        // Ending the browser never fails from the caller's point of view.
    }
}

}  // namespace larkspan::platform
