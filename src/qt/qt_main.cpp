#include <QApplication>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "core/machine.h"
#include "core/shell.h"
#include "platform/process.h"
#include "qt/qt_window.h"

int main(int argc, char* argv[]) {
    // With a command, the program works without a window: no display is needed, and no
    // platform plugin is loaded.
    const std::vector<std::string> arguments = larkspan::platform::program_arguments(argc, argv);
    if (!larkspan::cli::wants_window(arguments)) {
        return larkspan::cli::run_command_line(arguments);
    }
    // The window reads no command line: Qt gets the program's name only, so none of its own
    // options (a style sheet, a platform plugin) can be slipped in either.
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication application(qt_argc, qt_argv);
    // Ties the window to the installed menu entry, for its icon and name in the dock.
    QGuiApplication::setDesktopFileName(QStringLiteral(LARKSPAN_APP_ID));
    larkspan::SystemShell shell;
    larkspan::LarkspanWindow window(shell, larkspan::Machine::of_this_program());
    window.show();
    return QApplication::exec();
}
