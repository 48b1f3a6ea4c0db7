#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>

namespace larkspan::cli {

// The streams a command works with: results on `out`, progress, warnings and errors on
// `err`, answers read from the input. Texts are UTF-8. Behind an interface so tests can
// play the terminal.
class Console {
  public:
    virtual ~Console() = default;
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;
    // Why some result could not be written to `out`, the first time one could not; none
    // while every one was (or there is no stream to write to).
    virtual std::error_code out_error() const = 0;
    // Whether a person watches the error stream (progress is then one redrawn line).
    virtual bool err_is_terminal() const = 0;
    // Whether a person can answer a question.
    virtual bool in_is_terminal() const = 0;
    // One line typed in, without its line break; nothing at the input's end, or once a
    // stop is asked for on `stop`.
    virtual std::optional<std::string> read_line(std::stop_token stop) = 0;
};

// The program's own standard streams. A result written to an output that was closed at
// the start (`out_unusable`) goes nowhere, and out_error says so.
class SystemConsole final : public Console {
  public:
    explicit SystemConsole(bool out_unusable = false) : out_unusable_(out_unusable) {}
    void out(std::string_view text) override;
    void err(std::string_view text) override;
    std::error_code out_error() const override { return out_error_; }
    bool err_is_terminal() const override;
    bool in_is_terminal() const override;
    std::optional<std::string> read_line(std::stop_token stop) override;

  private:
    bool out_unusable_;
    std::error_code out_error_;
};

}  // namespace larkspan::cli
