#pragma once

#include <deque>
#include <optional>
#include <string>

#include "cli/console.h"

namespace larkspan::test {

// Plays the terminal of a command: keeps what it prints, answers from `answers`.
class FakeConsole final : public cli::Console {
  public:
    void out(std::string_view text) override { out_text += text; }
    void err(std::string_view text) override { err_text += text; }
    bool err_is_terminal() const override { return terminal; }
    bool in_is_terminal() const override { return terminal; }
    std::optional<std::string> read_line() override {
        if (answers.empty()) {
            return std::nullopt;
        }
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }

    bool terminal = false;
    std::deque<std::string> answers;
    std::string out_text;
    std::string err_text;
};

}  // namespace larkspan::test
