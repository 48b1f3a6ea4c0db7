#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace larkspan {

// What a test puts in place of faults the system will not produce on demand. Empty in the
// program itself, where every member is left unset.
struct JobSeams {
    // Asked for each file a job copies (by its path within the copy) once its data is
    // written; an error returned fails that file's write with it.
    std::function<std::error_code(const std::filesystem::path& rel_path)> write_fault{};
    // Asked before each file a backup links to the earlier backup; an error returned fails
    // that link with it.
    std::function<std::error_code(const std::filesystem::path& rel_path)> link_fault{};
    // Asked before each folder a job copies is listed (by its path within the copy, empty
    // for the top); an error returned fails that listing with it.
    std::function<std::error_code(const std::filesystem::path& rel_path)> list_fault{};
    // Called on the worker at each named step of a job ("copied", the backup's
    // "completed", and the restore's "staged", "set aside", "swapped"). It may throw to fail the
    // job there, throw store::Stopped to stop it there, or end the program to cut it off.
    std::function<void(std::string_view step)> at_step{};
    // In place of the free space on the disk of a copy's destination.
    std::function<std::uintmax_t(const std::filesystem::path& folder)> free_space{};
};

}  // namespace larkspan
