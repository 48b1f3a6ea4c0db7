#include "support/file_times.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace larkspan::test {

#ifdef _WIN32

namespace {

std::int64_t to_int(const FILETIME& time) {
    return (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME to_filetime(std::int64_t value) {
    return {static_cast<DWORD>(value & 0xFFFFFFFF), static_cast<DWORD>(value >> 32)};
}

HANDLE open_attributes(const std::filesystem::path& file, DWORD access) {
    const HANDLE handle = CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open file for its times");
    }
    return handle;
}

}  // namespace

FileTimes file_times(const std::filesystem::path& file) {
    const HANDLE handle = open_attributes(file, FILE_READ_ATTRIBUTES);
    FILETIME access{};
    FILETIME write{};
    GetFileTime(handle, nullptr, &access, &write);
    CloseHandle(handle);
    return {to_int(access), to_int(write)};
}

void set_file_times(const std::filesystem::path& file, const FileTimes& times) {
    const HANDLE handle = open_attributes(file, FILE_WRITE_ATTRIBUTES);
    const FILETIME access = to_filetime(times.access);
    const FILETIME write = to_filetime(times.modify);
    SetFileTime(handle, nullptr, &access, &write);
    CloseHandle(handle);
}

FileTimes odd_times(int seed) {
    // 2001-09-09 and thereabouts, in 100 ns units since 1601, last digits all busy.
    const std::int64_t base = 126'444'384'001'234'567LL + seed * 10'000'000LL;
    return {base + 1, base + 7'654'321};
}

#else

FileTimes file_times(const std::filesystem::path& file) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
        throw std::runtime_error("cannot read file times");
    }
    const auto ns = [](const timespec& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    return {ns(info.st_atim), ns(info.st_mtim)};
}

void set_file_times(const std::filesystem::path& file, const FileTimes& times) {
    const auto to_timespec = [](std::int64_t ns) {
        return timespec{static_cast<time_t>(ns / 1'000'000'000),
                        static_cast<long>(ns % 1'000'000'000)};
    };
    const timespec both[2] = {to_timespec(times.access), to_timespec(times.modify)};
    if (utimensat(AT_FDCWD, file.c_str(), both, 0) != 0) {
        throw std::runtime_error("cannot set file times");
    }
}

FileTimes odd_times(int seed) {
    const std::int64_t base = 1'000'000'000'123'456'789LL + seed * 1'000'000'000LL;
    return {base + 1, base + 987'654'321};
}

#endif

}  // namespace larkspan::test
