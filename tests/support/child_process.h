#pragma once

#include <string>
#include <vector>

namespace larkspan::test {

// How a child process ended.
struct ChildEnd {
    bool killed = false;     // ended by kill_self (or by being killed), not by returning
    int exit_code = 0;       // when not killed
    bool timed_out = false;  // still running after the wait's bound: ended by us
};

// Runs this test program again with `arguments`, with the environment it has now, and
// waits for it to end, two minutes at most.
ChildEnd run_this_program(const std::vector<std::string>& arguments);

// Ends this process at once, as a crash or a kill would: no destructor, no flush.
[[noreturn]] void kill_self();

}  // namespace larkspan::test
