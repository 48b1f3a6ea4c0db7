#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/texts.h"
#include "store/fault/stopped.h"

#include "support/fault_file_system.h"

// Faults for the jobs, for tables of cases that make a job fail somewhere: calls of the
// disk failed, and a job's named points read off the calls it makes.
namespace larkspan::test {

// Fails the `kind` call on the entry at `rel` within a copy (a path that ends so).
inline Fault fail_on(Call kind, const std::filesystem::path& rel, std::errc error) {
    return {.nth = 1,
            .kind = kind,
            .on =
                [rel](const std::filesystem::path& path) {
                    auto a = path.end();
                    auto b = rel.end();
                    while (b != rel.begin()) {
                        if (a == path.begin() || *--a != *--b) {
                            return false;
                        }
                    }
                    return true;
                },
            .error = std::make_error_code(error)};
}

// Fails the `first`th call of `kind` and every one after it.
inline Fault fail_from(Call kind, std::size_t first, std::errc error) {
    return {.nth = first, .kind = kind, .error = std::make_error_code(error), .onwards = true};
}

// Runs `act(point)` on the job's thread as a job reaches each of its named points, read
// off the calls it makes to the disk: "copied" as its copy is sent to the disk, every file
// written (before its point of no return); after its first rename "completed" (a backup
// took its name) and
// "staged" (a restore's copy took its complete name); "set aside" after a restore's second
// rename (the data folder carries its previous name); "swapped" after its third (the copy
// is the data folder). `act` may throw, to end the job there.
inline std::function<void(const CallRecord&)> at_points(std::function<void(std::string_view)> act) {
    struct Seen {
        std::mutex mutex;
        int renames = 0;
        bool after_rename = false;
    };
    auto seen = std::make_shared<Seen>();
    return [seen, act = std::move(act)](const CallRecord& call) {
        std::unique_lock lock(seen->mutex);
        const bool after = std::exchange(seen->after_rename, false);
        const int renames = seen->renames;
        if (call.kind == Call::rename) {
            ++seen->renames;
            seen->after_rename = true;
        }
        lock.unlock();
        if (after && renames == 1) {
            act("completed");
            act("staged");
        } else if (after && renames == 2) {
            act("set aside");
        } else if (after && renames == 3) {
            act("swapped");
        }
        if (call.kind == Call::flush_file_system && renames == 0) {
            act("copied");
        }
    };
}

// Runs `act` at the named point `where` only.
inline std::function<void(const CallRecord&)> at_point(std::string where,
                                                       std::function<void()> act) {
    return at_points([where = std::move(where), act = std::move(act)](std::string_view point) {
        if (point == where) {
            act();
        }
    });
}

// How a job with these faults is to end.
struct FailingJob {
    const char* what;
    Fault fault;
    std::function<void(const CallRecord&)> before_call;
    std::function<std::uintmax_t(const std::filesystem::path&)> free_space;
    const char* status;
    std::string said;  // in the error box; empty: no box
    bool browser_ended;
};

// The failures every job that copies must come through alike, as `texts` words them: the
// disk filling at the `nth` file written, a failure and a stop once all is copied, and too
// little room for the copy, found before the browser is ended.
inline std::vector<FailingJob> failures_of_every_copy(const text::JobTexts& texts, int nth) {
    return {
        {"the disk fills",
         fail_from(Call::close, nth, std::errc::no_space_on_device),
         {},
         {},
         texts.failure_status,
         std::make_error_code(std::errc::no_space_on_device).message(),
         true},
        {"a failure once all is copied",
         {},
         at_point("copied", [] { throw std::runtime_error("a failure just here"); }),
         {},
         texts.failure_status,
         "a failure just here",
         true},
        {"a stop once all is copied",
         {},
         at_point("copied", [] { throw store::Stopped(); }),
         {},
         texts.stopped_status,
         "",
         true},
        {"not enough free space",
         {},
         {},
         [](const std::filesystem::path&) { return std::uintmax_t{1000}; },
         texts.failure_status,
         "Not enough free space",
         false},
    };
}

}  // namespace larkspan::test
