// Shows the Win32 window over a folder of its own, for looking at it and for screenshots:
//   window_preview FOLDER [--high-contrast]
// FOLDER holds Google Chrome's data folder ("User Data"), the location file and the
// backups ("Chrome_Backups"); another browser counts as found where FOLDER holds a data
// folder under its id ("edge/User Data"), which brings the choice of browser. With --high-contrast
// the window draws as it does in a high-contrast theme, in the system's colours of the moment; Wine
// cannot report such a theme, so this is how it is seen there. Runs until the window is closed.
#include <windows.h>

#include <cwchar>
#include <filesystem>
#include <functional>

#include "core/machine.h"
#include "core/places.h"
#include "core/shell.h"
#include "win32/com.h"
#include "win32/message_loop.h"
#include "win32/win32_window.h"

int wmain(int argc, wchar_t** argv) {
    using namespace larkspan;
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: window_preview FOLDER [--high-contrast]\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    const bool high_contrast = argc > 2 && std::wcscmp(argv[2], L"--high-contrast") == 0;
    const win32::ComApartment com;
    SystemShell shell;
    win32::WindowSeams seams;
    if (high_contrast) {
        seams.high_contrast = [] { return true; };
    }
    Machine machine = Machine::of_places(
        Places{folder / "User Data", folder / "backup_location.txt", folder / "Chrome_Backups"});
    for (const BrowserKind& browser : browser_kinds()) {
        const std::filesystem::path data = folder / std::string(browser.id) / "User Data";
        std::error_code error;
        if (&browser != &google_chrome() && std::filesystem::is_directory(data, error)) {
            machine.browsers.push_back({&browser, InstallKind::native, {}, data});
        }
    }
    win32::LarkspanWindow window(shell, std::move(machine), seams);
    window.show();
    return win32::run_message_loop(window);
}
