// The Windows program: the window over the core, with the places of this program and the
// real shell, until the window is closed.
#include <windows.h>

#include <string>
#include <vector>

#include "cli/command_line.h"
#include "core/machine.h"
#include "core/places.h"
#include "core/shell.h"
#include "core/texts.h"
#include "platform/process.h"
#include "win32/com.h"
#include "win32/message_loop.h"
#include "win32/win32_text.h"
#include "win32/win32_window.h"

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*command_line*/,
                    int show_command) {
    using namespace larkspan;
    // With a command (as the Task Scheduler starts it), the program works without a window
    // and without a console; larkspan.com is the form that prints to one.
    const std::vector<std::string> arguments = platform::program_arguments(0, nullptr);
    if (!cli::wants_window(arguments)) {
        return cli::run_command_line(arguments);
    }
    const win32::ComApartment com;  // for the folder picker
    try {
        SystemShell shell;
        win32::LarkspanWindow window(shell, Machine::of_this_program());
        window.show(show_command);
        return win32::run_message_loop(window);
    } catch (...) {
        const std::string message =
            std::string(text::cannot_start) + "\n\n" + text::describe_current_failure();
        MessageBoxW(nullptr, win32::widen(message).c_str(),
                    win32::widen(text::program_name).c_str(), MB_OK | MB_ICONERROR);
        return 1;
    }
}
