#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace larkspan::test {

// How a child process ended.
struct ChildEnd {
    bool killed = false;     // killed by us once it said it had reached its point
    int exit_code = 0;       // when it ended by itself
    bool timed_out = false;  // neither said nor ended within the wait's bound: killed
};

// Runs this test program again with `arguments`, with the environment it has now. Once
// the file `reached` appears, the child stands at the point the test chose, and is
// killed there at once (SIGKILL on Linux, TerminateProcess on Windows), as a crash or a
// lost power would end it. Waits two minutes at most.
ChildEnd run_this_program_until(const std::vector<std::string>& arguments,
                                const std::filesystem::path& reached);

// In the child: makes the file `reached` and waits there to be killed.
[[noreturn]] void stand_still_at(const std::filesystem::path& reached);

}  // namespace larkspan::test
