#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/job.h"
#include "core/scheduler.h"

namespace larkspan::test {

// Stands in for the browser on the command line: counts how often it was ended, and runs
// while `running` says so.
class FakeBrowser final : public Browser {
  public:
    void end() override { ++ends; }
    bool running() override { return running_now; }

    int ends = 0;
    bool running_now = false;
};

// Stands in for the system's scheduler: keeps what it was asked to start.
class FakeScheduler final : public Scheduler {
  public:
    struct State {
        std::vector<std::string> arguments;  // of the registration, while there is one
        bool installed = false;
        ScheduleVia via = ScheduleVia::systemd;
    };

    explicit FakeScheduler(std::shared_ptr<State> state) : state_(std::move(state)) {}
    ScheduleInstall install(const std::vector<std::string>& arguments) override {
        state_->arguments = arguments;
        state_->installed = true;
        return {state_->via, state_->via == ScheduleVia::crontab ? "@hourly larkspan" : ""};
    }
    void remove() override {
        state_->arguments.clear();
        state_->installed = false;
    }
    bool installed() override { return state_->installed; }

  private:
    std::shared_ptr<State> state_;
};

}  // namespace larkspan::test
