#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "core/job.h"
#include "core/scheduler.h"

namespace larkspan::test {

// Stands in for the browser on the command line: counts how often it was ended and started
// again, runs while `running` says so, and keeps which browsers it stood in for.
class FakeBrowser final : public Browser {
  public:
    void end() override { ++ends; }
    bool running() override { return running_now; }
    void reopen() override { ++reopens; }

    int ends = 0;
    int reopens = 0;
    bool running_now = false;
    std::vector<FoundBrowser> made_for;
};

// The command line's browser maker over `browser`: every browser chosen is it.
inline cli::BrowserMaker maker_of(FakeBrowser& browser) {
    class Ref final : public Browser {
      public:
        explicit Ref(FakeBrowser& browser) : browser_(browser) {}
        void end() override { browser_.end(); }
        bool running() override { return browser_.running(); }
        void reopen() override { browser_.reopen(); }

      private:
        FakeBrowser& browser_;
    };
    return [&browser](const FoundBrowser& found) {
        browser.made_for.push_back(found);
        return std::make_unique<Ref>(browser);
    };
}

// Stands in for the system's scheduler: keeps what it was asked to start.
class FakeScheduler final : public Scheduler {
  public:
    struct State {
        std::vector<std::string> arguments;  // of the registration, while there is one
        bool installed = false;              // as the system has it: changed by hand too
        ScheduleVia via = ScheduleVia::systemd;
        // A line the user added to the crontab, which install and remove never touch.
        bool crontab_line = false;
        // Told as remove begins, as stopping the log-out unit starts its run; may throw, as
        // a scheduler that refuses does.
        std::function<void()> removing;
    };

    explicit FakeScheduler(std::shared_ptr<State> state) : state_(std::move(state)) {}
    ScheduleInstall install(const std::vector<std::string>& arguments) override {
        state_->arguments = arguments;
        if (state_->via == ScheduleVia::crontab) {
            return {ScheduleVia::crontab, "@hourly larkspan"};  // the user's to add
        }
        state_->installed = true;
        return {state_->via, ""};
    }
    void remove() override {
        if (state_->removing) {
            state_->removing();
        }
        state_->arguments.clear();
        state_->installed = false;
    }
    std::optional<ScheduleVia> installed() override {
        if (state_->installed) {
            return state_->via;
        }
        return state_->crontab_line ? std::optional(ScheduleVia::crontab) : std::nullopt;
    }

  private:
    std::shared_ptr<State> state_;
};

}  // namespace larkspan::test
