#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "support/fault_file_system.h"

// Fails every call an operation makes, one run at a time: runs it once to count its
// calls, then once per call N and per error common for that call, with call N failed,
// and once per N cut off there as by a crash, followed by the start-up recovery on the
// real file system. A checker looks at the disk after each run.
namespace larkspan::test {

// One run of a sweep.
struct SweepRun {
    CallRecord call;        // the call failed or cut off, as counted
    std::error_code error;  // what it failed with; none for a crash
    bool crash = false;
    std::exception_ptr thrown;  // what the operation threw, if anything

    bool failed() const { return thrown != nullptr; }
    // For messages: "call 12 (create_file .../Cookies): Input/output error".
    std::string describe() const;
};

struct SweepPlan {
    // Lays the disk out as the operation expects it, afresh before every run.
    std::function<void()> prepare;
    // The operation under test, on the file system it is given.
    std::function<void(store::FileSystem& fs)> operation;
    // What the program does at its next start, after a crash.
    std::function<void(store::FileSystem& fs)> recover;
    // Looks at the disk after a run; reports with EXPECT_* (SCOPED_TRACE names the run).
    std::function<void(const SweepRun& run)> check;
};

struct SweepSummary {
    std::size_t calls = 0;  // the operation's calls, counted
    std::size_t runs = 0;
    std::chrono::duration<double> took{};
};

// The errors common for a kind of call: no space where it writes, an I/O error, access
// denied, and a sharing violation on Windows where another program may hold the file.
std::vector<std::error_code> common_errors(Call kind);

// Sweeps `plan` over `real`. Stops at the first run whose check fails.
SweepSummary sweep(store::FileSystem& real, const SweepPlan& plan);

}  // namespace larkspan::test
