#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "core/job_seams.h"

// Faults for the job seams, for tables of cases that make a job fail somewhere.
namespace larkspan::test {

// A file or folder fault that fails the entry at `where` (a path within the copy) only.
inline std::function<std::error_code(const std::filesystem::path&)> fail_at(
    const std::filesystem::path& where, std::errc error) {
    return [where, error](const std::filesystem::path& rel_path) {
        return rel_path == where ? std::make_error_code(error) : std::error_code();
    };
}

// A write fault that fails the `first`th file and every one after it.
inline std::function<std::error_code(const std::filesystem::path&)> fail_from_file(
    int first, std::errc error) {
    auto count = std::make_shared<std::atomic<int>>(0);
    return [count, first, error](const std::filesystem::path&) {
        return ++*count >= first ? std::make_error_code(error) : std::error_code();
    };
}

// A step hook that runs `act` at the step `where` only.
inline std::function<void(std::string_view)> at_step(std::string where, std::function<void()> act) {
    return [where, act](std::string_view step) {
        if (step == where) {
            act();
        }
    };
}

// How a job with these seams is to end.
struct FailingJob {
    const char* what;
    JobSeams seams;
    const char* status;
    std::string said;  // in the error box; empty: no box
    bool browser_ended;
};

}  // namespace larkspan::test
