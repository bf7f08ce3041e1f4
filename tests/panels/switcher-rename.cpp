// Renames one output of a real switcher panel through its dialog, says "renamed" on standard
// output once the dialog has closed, and then waits to be killed: the test that starts it checks
// that the name is on disk although the program never ends normally.
//
//   switcher-rename OUTPUT NAME   (OUTPUT counted from 1; run in the working directory to use)
#include "ModalDialog.h"
#include "WidgetFinder.h"
#include "panels/CSwitcherFrame.h"
#include "widgets/CheckBoxWithMenu.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    CSwitcherFrame panel;
    panel.show();
    auto *output = buttonWithText<CheckBoxWithMenu>(&panel, QStringLiteral("Output ") + args.at(1));
    if (!output)
        return 2;
    QTimer::singleShot(0, [&] {
        onNextModal([&](QWidget *dialog) {
            QLineEdit *newField = dialog->findChildren<QLineEdit *>().value(1);
            newField->setText(args.at(2));
            clickButton(buttonWithText<QPushButton>(dialog, QStringLiteral("OK")));
        });
        output->menuAction()->trigger();
        std::puts("renamed");
        std::fflush(stdout);
    });
    return app.exec();
}
