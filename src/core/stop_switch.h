#pragma once

#include <atomic>
#include <stop_token>

namespace larkspan {

// Whether a running operation may still be stopped: settled once, by whichever comes first
// of a stop asked for (from any thread: a window being closed, Ctrl-C) and the operation
// passing its point of no return (a backup complete, a restore swapping folders), after
// which it is let finish.
class StopSwitch {
  public:
    // Checked by the operation between steps and files.
    std::stop_token token() const { return source_.get_token(); }

    // Asks the operation to stop where it still can. False when it has passed its point of
    // no return already: it finishes.
    bool request_stop() noexcept;
    // The operation's side, where it stops being stoppable: throws store::Stopped when a
    // stop came first; from then on request_stop returns false.
    void pass_point_of_no_return();

    bool stop_requested() const noexcept { return state_ == State::stopping; }
    bool past_point_of_no_return() const noexcept { return state_ == State::past_return; }

  private:
    enum class State { open, stopping, past_return };
    std::atomic<State> state_{State::open};
    std::stop_source source_;
};

}  // namespace larkspan
