#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace larkspan::test {

// A program to run as a person or a script would: its arguments, its environment (this
// process's, with some variables set or removed), and what its standard input holds
// (its end is reached after that: no terminal).
struct ProgramCall {
    std::filesystem::path program;
    std::vector<std::string> arguments;                             // UTF-8
    std::map<std::string, std::optional<std::string>> environment;  // nothing: removed
    std::string input;
    std::filesystem::path working_folder = {};  // empty: this process's
};

// How it ended, and what it wrote.
struct ProgramEnd {
    int exit_code = -1;  // killed by a signal: minus its number, never a code it could give
    std::string out;
    std::string err;
    bool timed_out = false;  // killed after the wait's bound
};

// A program started and running, its output read as it comes.
class RunningProgram {
  public:
    explicit RunningProgram(const ProgramCall& call);
    ~RunningProgram();  // kills it if it still runs
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Waits until its error stream holds `text` (true), or it ended or the time is up.
    bool wait_for_err(const std::string& text, std::chrono::milliseconds limit);
    // Asks it to stop as Ctrl-C in its terminal would (SIGINT).
    void interrupt();
    // Waits for its end (two minutes at most, then kills it).
    ProgramEnd wait();

    struct State;

  private:
    std::unique_ptr<State> state_;
};

// Runs `call` to its end.
ProgramEnd run_program(const ProgramCall& call);

// A program built beside the tests, by its path relative to this test program's folder.
std::filesystem::path program_beside_tests(const std::filesystem::path& relative);

}  // namespace larkspan::test
