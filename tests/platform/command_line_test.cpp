#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace larkspan::platform {
namespace {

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

}  // namespace
}  // namespace larkspan::platform
