#pragma once

#include <chrono>
#include <functional>
#include <system_error>

// Calls that another program's open file blocks for a moment, tried again for a bounded
// time instead of failing the job. On Windows a virus scanner, the search indexer or a
// sync client opens files just written, and while it holds one, renaming its folder or
// removing it fails; such programs let go within moments.
namespace larkspan::store {

// The time a retry reads and waits in: the system's, or a test's that need not wait.
class RetryClock {
  public:
    virtual ~RetryClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleep(std::chrono::steady_clock::duration pause) = 0;
};

// The system's steady clock, and a real sleep.
RetryClock& system_retry_clock();

// How long one call is tried in all, and the pauses between the tries: short at first,
// as most holders let go within milliseconds, then growing to the longest.
struct RetryLimits {
    std::chrono::milliseconds total{10'000};
    std::chrono::milliseconds first_pause{5};
    std::chrono::milliseconds longest_pause{250};
};

// The whole wait, in seconds, as the program's texts say it.
inline constexpr int held_wait_seconds =
    std::chrono::duration_cast<std::chrono::seconds>(RetryLimits{}.total).count();

// Makes `attempt` until it succeeds, fails with an error `held` does not accept, or
// `limits.total` has passed since the first try. Returns the last error: marked as held
// too long (was_held_too_long) when the time ran out.
std::error_code retry_while_held(RetryClock& clock, const RetryLimits& limits,
                                 const std::function<std::error_code()>& attempt,
                                 const std::function<bool(const std::error_code&)>& held);

// The system's `error`, once the retry gave up on it: the same value and message, in a
// category of its own, so that the words for it can say that another program held the
// file. Compares to the portable codes as the system's error does.
std::error_code held_too_long(const std::error_code& error);
bool was_held_too_long(const std::error_code& error);

}  // namespace larkspan::store
