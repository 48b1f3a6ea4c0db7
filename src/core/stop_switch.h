#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

namespace larkspan {

// Whether a running operation may still be stopped: settled once, by whichever comes first
// of a stop asked for (from any thread: a window being closed, Ctrl-C) and the operation
// passing its point of no return (a backup complete, a restore swapping folders), after
// which it is let finish. While someone asks whether to stop it, a hold keeps the
// operation short of that point, so the answer still finds it stoppable.
class StopSwitch {
  public:
    // Keeps the operation short of its point of no return while it lives; empty (false)
    // when the operation had passed that point already. Not copyable: it ends once.
    class Hold {
      public:
        Hold() = default;
        ~Hold();
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        explicit operator bool() const noexcept { return owner_ != nullptr; }

      private:
        friend class StopSwitch;
        explicit Hold(StopSwitch& owner) : owner_(&owner) {}
        StopSwitch* owner_ = nullptr;
    };

    // Checked by the operation between steps and files.
    std::stop_token token() const { return source_.get_token(); }

    // Asks the operation to stop where it still can. False when it has passed its point of
    // no return already: it finishes. Always true while a hold is on.
    bool request_stop() noexcept;
    // The operation's side, where it stops being stoppable: while a hold is on it calls
    // `waiting` once and waits for the holds to end. Throws store::Stopped when a stop came
    // first, before or while it waited; from then on request_stop returns false.
    void pass_point_of_no_return(const std::function<void()>& waiting = {});
    // The switch must outlive the hold.
    Hold hold();

    bool stop_requested() const noexcept;

  private:
    enum class State { open, stopping, past_return };
    void release() noexcept;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::open;
    int holds_ = 0;
    std::stop_source source_;
};

}  // namespace larkspan
