// larkspan.com: the program's console form, beside larkspan.exe. cmd and PowerShell pick it
// for the bare name `larkspan`, wait for it and show what it prints, where a program
// without a console would be left to run on its own. With a command it runs it; with none
// it opens the window by starting larkspan.exe, and returns at once.
#include <windows.h>

#include <string>

#include "cli/command_line.h"
#include "core/texts.h"
#include "platform/process.h"
#include "platform/program.h"
#include "platform/terminal.h"
#include "platform/windows/handle.h"

namespace {

int open_window() {
    const std::wstring program =
        (larkspan::platform::executable_path().parent_path() / L"larkspan.exe").wstring();
    std::wstring command_line = larkspan::platform::windows_command_line({program});
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        larkspan::platform::write_text(larkspan::platform::Stream::err,
                                       std::string(larkspan::text::no_window_program) + "\n");
        return 1;
    }
    const larkspan::platform::Handle process_handle(process.hProcess);
    const larkspan::platform::Handle thread_handle(process.hThread);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** /*argv*/) {
    const std::vector<std::string> arguments = larkspan::platform::program_arguments(argc, nullptr);
    if (larkspan::cli::wants_window(arguments)) {
        return open_window();
    }
    return larkspan::cli::run_command_line(arguments);
}
