#include "app/ApplicationLook.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ApplicationLook::install(app);

    MainWindow window;
    ApplicationLook::applyFont(app);

    window.show();
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    window.move((desktop.width() - window.width()) / 2, (desktop.height() - window.height()) / 2);

    return app.exec();
}
