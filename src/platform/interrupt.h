#pragma once

#include <functional>
#include <memory>

namespace larkspan::platform {

// While it lives, the user's request to stop a program run from a terminal — Ctrl-C or
// SIGTERM (SIGHUP, the terminal going away, too); on Windows Ctrl-C, Ctrl-Break and the
// console being closed — no longer ends the program at once but calls `on_interrupt`, on a
// thread of its own, so a job can stop where it still can. One at a time per process.
class InterruptWatch {
  public:
    explicit InterruptWatch(std::function<void()> on_interrupt);
    // Gives the default handling back. A Windows console that is being closed waits for
    // this (a few seconds at most, as the system allows), so the job can end first.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Whether a stop was asked for.
    bool interrupted() const;

    struct State;

  private:
    std::unique_ptr<State> state_;
};

// The exit code of a program whose job was stopped this way: 130 (128 + SIGINT) where
// shells expect it; 1 on Windows.
int interrupted_exit_code() noexcept;

}  // namespace larkspan::platform
