#include "platform/program.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <vector>

#include "platform/process.h"

namespace larkspan::platform {
namespace {

namespace fs = std::filesystem;

TEST(WindowsCommandLine, QuotesOnlyWhatNeedsIt) {
    struct Case {
        std::vector<std::wstring> arguments;
        std::wstring line;
    };
    const Case cases[] = {
        {{L"C:\\Windows\\system32\\taskkill.exe", L"/f", L"/im", L"chrome.exe"},
         L"C:\\Windows\\system32\\taskkill.exe /f /im chrome.exe"},
        {{L"C:\\Program Files\\x.exe", L"a b"}, L"\"C:\\Program Files\\x.exe\" \"a b\""},
        {{L"x", L""}, L"x \"\""},
        // A quote inside an argument cannot end it and start another.
        {{L"x", L"a\" & calc.exe \""}, L"x \"a\\\" & calc.exe \\\"\""},
        // Backslashes are literal except before a quote.
        {{L"x", L"C:\\dir\\"}, L"x C:\\dir\\"},
        {{L"x", L"C:\\my dir\\"}, L"x \"C:\\my dir\\\\\""},
        {{L"x", L"a\\\"b"}, L"x \"a\\\\\\\"b\""},
        {{L"x", L"Jos\u00e9 \U0001F600"}, L"x \"Jos\u00e9 \U0001F600\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(windows_command_line(c.arguments), c.line);
    }
}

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
