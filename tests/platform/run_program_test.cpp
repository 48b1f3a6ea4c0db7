#include "platform/run_program.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

#include "platform/executable_path.h"

namespace larkspan::platform {
namespace {

namespace fs = std::filesystem;

fs::path echo_program() {
#ifdef _WIN32
    return executable_path().parent_path() / "echo_arguments.exe";
#else
    return executable_path().parent_path() / "echo_arguments";
#endif
}

TEST(RunProgram, PassesEachArgumentAsItselfAndReturnsCodeAndOutput) {
    // What a shell or a command-line parser would split, expand or run, and the
    // quoting's own characters in every position.
    const std::vector<std::string> arguments = {
        "3",
        "two words",
        "",
        "quote \" inside",
        "ends with backslash\\",
        "back\\\\slashes \\\" before a quote",
        "$HOME; echo injected && exit 9 | cat > out",
        "%PATH% & del x",
        "'single'",
    };
    const ProgramEnd end = run_program(echo_program(), arguments);
    EXPECT_EQ(end.exit_code, 3);
    std::string expected;
    for (const auto& argument : arguments) {
        expected += argument + "\n";
    }
    expected += "(error output)\n";
    std::string output = end.output;
    std::erase(output, '\r');
    EXPECT_EQ(output, expected);
}

TEST(RunProgram, AProgramThatCannotStartIsAnError) {
    EXPECT_THROW(run_program(echo_program().parent_path() / "no-such-program", {"0"}),
                 std::system_error);
}

}  // namespace
}  // namespace larkspan::platform
