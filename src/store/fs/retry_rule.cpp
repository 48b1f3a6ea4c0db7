#include "store/fs/retry_rule.h"

#include <algorithm>
#include <string>
#include <thread>

namespace larkspan::store {

namespace {

class SystemRetryClock final : public RetryClock {
  public:
    std::chrono::steady_clock::time_point now() override {
        return std::chrono::steady_clock::now();
    }
    void sleep(std::chrono::steady_clock::duration pause) override {
        std::this_thread::sleep_for(pause);
    }
};

// The system's codes, once waited on in vain.
class HeldTooLongCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "held by another program"; }
    std::string message(int value) const override { return std::system_category().message(value); }
    std::error_condition default_error_condition(int value) const noexcept override {
        return std::system_category().default_error_condition(value);
    }
};

const std::error_category& held_too_long_category() {
    static const HeldTooLongCategory category;
    return category;
}

}  // namespace

RetryClock& system_retry_clock() {
    static SystemRetryClock clock;  // stateless
    return clock;
}

std::error_code retry_while_held(RetryClock& clock, const RetryLimits& limits,
                                 const std::function<std::error_code()>& attempt,
                                 const std::function<bool(const std::error_code&)>& held) {
    const auto deadline = clock.now() + limits.total;
    std::chrono::steady_clock::duration pause = limits.first_pause;
    for (;;) {
        const std::error_code error = attempt();
        if (!error || !held(error)) {
            return error;
        }
        const auto now = clock.now();
        if (now >= deadline) {
            return held_too_long(error);
        }
        // The last pause ends at the deadline, where one more try is made.
        clock.sleep(std::min(pause, deadline - now));
        pause = std::min<std::chrono::steady_clock::duration>(pause * 2, limits.longest_pause);
    }
}

std::error_code held_too_long(const std::error_code& error) {
    return {error.value(), held_too_long_category()};
}

bool was_held_too_long(const std::error_code& error) {
    return error.category() == held_too_long_category();
}

}  // namespace larkspan::store
