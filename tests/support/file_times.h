#pragma once

#include <cstdint>
#include <filesystem>

namespace larkspan::test {

// A file's access and modification times in the system's own finest unit (nanoseconds
// since the epoch on POSIX, 100 ns units since 1601 on Windows).
struct FileTimes {
    std::int64_t access;
    std::int64_t modify;
    bool operator==(const FileTimes&) const = default;
};

FileTimes file_times(const std::filesystem::path& file);
void set_file_times(const std::filesystem::path& file, const FileTimes& times);

// Times with every digit of that unit in use, well in the past.
FileTimes odd_times(int seed);

}  // namespace larkspan::test
