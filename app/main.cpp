/*
 * Start order matters: help and version are answered before the QApplication exists, options are
 * applied after Qt has removed its own, and the lock is taken only once the working directory has
 * been entered.
 */
#include "app/ApplicationLook.h"
#include "app/MainWindow.h"
#include "app/StartOptions.h"
#include "app/WorkDirLock.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    const int answered = StartOptions::answerAlone(argc, argv);
    if (answered >= 0)
        return answered;

    QApplication app(argc, argv);
    const int refused = StartOptions::begin(QCoreApplication::arguments().mid(1), QCoreApplication::applicationDirPath());
    if (refused >= 0)
        return refused;
    WorkDirLock workDirLock;
    if (!workDirLock.acquire())
        return workDirLock.refuseStart();
    ApplicationLook::install(app);

    MainWindow window;
    workDirLock.bringForwardOnRequest(&window);
    ApplicationLook::applyFont(app);

    window.show();
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    // Centred on the virtual desktop: with 1920×1080 and the 780×730 window, it lands at (570,
    // 175).
    window.move((desktop.width() - window.width()) / 2, (desktop.height() - window.height()) / 2);

    return app.exec();
}
