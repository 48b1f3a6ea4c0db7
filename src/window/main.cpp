#include <QApplication>
#include <QWidget>

#include "platform/qt/qt_dialogs.h"
#include "platform/qt/shell.h"
#include "window/larkspan.h"

int main(int /*argc*/, char* argv[]) {
    // The program reads no command line: Qt gets the program's name only, so none of
    // its own options (a style sheet, a platform plugin) can be slipped in either.
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication application(qt_argc, qt_argv);
    QWidget root;
    larkspan::QtDialogs dialogs(root);
    larkspan::SystemShell shell;
    const larkspan::Larkspan app(root, dialogs, shell);
    root.show();
    return QApplication::exec();
}
