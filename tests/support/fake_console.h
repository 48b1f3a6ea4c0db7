#pragma once

#include <deque>
#include <optional>
#include <string>
#include <system_error>

#include "cli/console.h"

namespace larkspan::test {

// Plays the terminal of a command: keeps what it prints, answers from `answers`.
class FakeConsole final : public cli::Console {
  public:
    void out(std::string_view text) override {
        if (out_refuses) {
            out_failed = out_refuses;
        } else {
            out_text += text;
        }
    }
    void err(std::string_view text) override { err_text += text; }
    std::error_code out_error() const override { return out_failed; }
    bool err_is_terminal() const override { return terminal && !err_to_a_file; }
    bool in_is_terminal() const override { return terminal; }
    std::optional<std::string> read_line(std::stop_token stop) override {
        if (answers.empty() || stop.stop_requested()) {
            return std::nullopt;
        }
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }

    bool terminal = false;
    bool err_to_a_file = false;   // with `terminal`: only the input is one
    std::error_code out_refuses;  // what writing a result fails with, if anything
    std::error_code out_failed;
    std::deque<std::string> answers;
    std::string out_text;
    std::string err_text;
};

}  // namespace larkspan::test
