#include <windows.h>

// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/browser_processes.h"
#include "platform/program.h"
#include "platform/windows/handle.h"
#include "platform/windows/process_owner.h"

namespace larkspan::platform {

namespace fs = std::filesystem;

namespace {

// taskkill itself ends in well under a second; the bound only guards against a hang.
constexpr DWORD taskkill_wait_limit_ms = 30'000;
constexpr std::chrono::milliseconds poll_interval{20};

std::wstring wide(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

// One of the browser's processes, held open: its id is not given to another process while
// the handle lives, so what is asked to close and ended is this one.
struct Held {
    DWORD id = 0;
    DWORD parent = 0;
    std::unique_ptr<Handle> handle;
    ProcessImage image;

    bool exited() const { return WaitForSingleObject(handle->get(), 0) != WAIT_TIMEOUT; }
};

std::optional<fs::path> image_of(HANDLE process) {
    std::wstring buffer(32'768, L'\0');
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!QueryFullProcessImageNameW(process, 0, buffer.data(), &size)) {
        return std::nullopt;
    }
    buffer.resize(size);
    return fs::path(buffer);
}

bool named_as(const wchar_t* image_name, const std::vector<std::wstring>& names) {
    return std::any_of(names.begin(), names.end(), [image_name](const std::wstring& name) {
        return CompareStringOrdinal(image_name, -1, name.c_str(), -1, TRUE) == CSTR_EQUAL;
    });
}

// The browser's processes of this user that run now, each held open.
std::vector<Held> browser_processes(const BrowserIdentity& browser) {
    std::vector<Held> found;
    std::vector<std::wstring> names;
    for (const auto& name : browser.program_names) {
        names.push_back(wide(name));
    }
    const Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid()) {
        return found;
    }
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (!named_as(entry.szExeFile, names) || !runs_as_current_user(entry.th32ProcessID)) {
            continue;
        }
        auto handle = std::make_unique<Handle>(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE | PROCESS_TERMINATE, FALSE,
                        entry.th32ProcessID));
        if (!handle->valid()) {
            continue;
        }
        const auto image = image_of(handle->get());
        if (!image) {
            continue;
        }
        Held process{
            entry.th32ProcessID, entry.th32ParentProcessID, std::move(handle), {*image, {}}};
        if (process.exited() || !browser.owns || !browser.owns(process.image)) {
            continue;
        }
        found.push_back(std::move(process));
    }
    return found;
}

// Asks each process to close through the system's taskkill without /f: it asks their
// windows to close, as their close boxes do.
void ask_to_close(const std::vector<Held>& processes) {
    // The full path of the system's own taskkill, so no program of the same name in the
    // working folder or on PATH is started instead.
    const fs::path folder = system_folder();
    if (folder.empty()) {
        return;
    }
    const std::wstring program = (folder / L"taskkill.exe").wstring();
    std::vector<std::wstring> words{program};
    for (const Held& process : processes) {
        words.push_back(L"/pid");
        words.push_back(std::to_wstring(process.id));
    }
    std::wstring command_line = windows_command_line(words);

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

// Waits until every one of `held` has exited and no other process of the browser runs, at
// most `limit`; whether that came.
bool wait_until_gone(const BrowserIdentity& browser, const std::vector<Held>& held,
                     std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const bool held_gone = std::all_of(held.begin(), held.end(),
                                           [](const Held& process) { return process.exited(); });
        if (held_gone && browser_processes(browser).empty()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(poll_interval);
    }
}

}  // namespace

bool browser_running(const BrowserIdentity& browser) noexcept {
    try {
        return !browser_processes(browser).empty();
    } catch (...) {
        return false;  // only memory can run out here
    }
}

BrowserEnd end_browser(const BrowserIdentity& browser, std::chrono::milliseconds close_wait,
                       std::chrono::milliseconds exit_wait) noexcept {
    BrowserEnd end;
    try {
        const std::vector<Held> running = browser_processes(browser);
        if (running.empty()) {
            return end;
        }
        end.ran = true;
        // The main processes are those no other of them started.
        for (const Held& process : running) {
            const bool started_by_another =
                std::any_of(running.begin(), running.end(),
                            [&process](const Held& other) { return other.id == process.parent; });
            if (!started_by_another) {
                Launch launch;
                launch.program = process.image.image;
                launch.working_folder = process.image.image.parent_path();
                end.main_processes.push_back({process.image, std::move(launch)});
            }
        }
        ask_to_close(running);
        if (wait_until_gone(browser, running, close_wait)) {
            return end;
        }
        end.forced = true;
        const std::vector<Held> left = browser_processes(browser);
        for (const Held& process : left) {
            TerminateProcess(process.handle->get(), 1);
        }
        wait_until_gone(browser, left, exit_wait);
    } catch (...) {
        // Ending the browser never fails from the caller's point of view.
    }
    return end;
}

}  // namespace larkspan::platform
