#include "support/process_counts.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>
#else
#include <filesystem>
#include <iterator>
#endif

namespace larkspan::test {

#ifdef _WIN32

std::size_t thread_count() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    std::size_t count = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        count += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    }
    CloseHandle(snapshot);
    return count;
}

std::size_t open_handle_count() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

#else

namespace {

std::size_t entries_in(const char* folder) {
    const std::filesystem::directory_iterator listing(folder);
    return static_cast<std::size_t>(
        std::distance(std::filesystem::begin(listing), std::filesystem::end(listing)));
}

}  // namespace

std::size_t thread_count() {
    return entries_in("/proc/self/task");
}

std::size_t open_handle_count() {
    return entries_in("/proc/self/fd") - 1;  // not the one listing them
}

#endif

}  // namespace larkspan::test
