#include <QApplication>

#include "core/places.h"
#include "core/shell.h"
#include "qt/larkspan_window.h"

int main(int /*argc*/, char* argv[]) {
    // The program reads no command line: Qt gets the program's name only, so none of
    // its own options (a style sheet, a platform plugin) can be slipped in either.
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication application(qt_argc, qt_argv);
    larkspan::SystemShell shell;
    larkspan::LarkspanWindow window(shell, larkspan::Places::of_this_program());
    window.show();
    return QApplication::exec();
}
