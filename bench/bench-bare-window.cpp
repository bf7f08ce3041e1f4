// The reference for the start-up figures: the plainest Qt window of the main window's size.
#include "app/MainWindow.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(MainWindow::WindowWidth, MainWindow::WindowHeight);
    window.show();
    return app.exec();
}
