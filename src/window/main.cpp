#include <QApplication>
#include <QWidget>

#include "platform/qt/qt_dialogs.h"
#include "platform/qt/shell.h"
#include "window/larkspan.h"

int main(int argc, char* argv[]) {
    // Qt needs argc/argv to start; the program itself reads no command line.
    QApplication application(argc, argv);
    QWidget root;
    larkspan::QtDialogs dialogs(root);
    larkspan::SystemShell shell;
    const larkspan::Larkspan app(root, dialogs, shell);
    root.show();
    return QApplication::exec();
}
