#include "core/stop_switch.h"

#include "store/stopped.h"

namespace larkspan {

bool StopSwitch::request_stop() noexcept {
    State expected = State::open;
    if (state_.compare_exchange_strong(expected, State::stopping)) {
        source_.request_stop();
        return true;
    }
    return expected == State::stopping;
}

void StopSwitch::pass_point_of_no_return() {
    State expected = State::open;
    if (!state_.compare_exchange_strong(expected, State::past_return)) {
        if (expected == State::past_return) {
            return;
        }
        throw store::Stopped();
    }
}

}  // namespace larkspan
