#include "app/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QResource>
#include <QScreen>
#include <QString>

namespace {

const char *const FontFamily = "微软雅黑";

// The look asks for the Windows CJK font under either of its names; where it is missing, the
// free CJK face draws the Chinese texts instead of empty boxes.
void substituteCjkFont()
{
    const QStringList substitutes = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK TC")};
    QFont::insertSubstitutions(QString::fromUtf8(FontFamily), substitutes);
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), substitutes);
}

} // namespace

int main(int argc, char *argv[])
{
    // The embedded resources live in a static library: pull them into the program.
    Q_INIT_RESOURCE(resource);

    QApplication app(argc, argv);
    QResource::registerResource(QStringLiteral("resource.dll"), QString());

    substituteCjkFont();
    QFile sheet(QStringLiteral(":/resource/qss/writestyle.qss"));
    sheet.open(QIODevice::ReadOnly); // without the sheet the program runs unstyled
    app.setStyleSheet(QString::fromUtf8(sheet.readAll().constData()));

    MainWindow window;
    app.setFont(QFont(QString::fromUtf8(FontFamily)));

    window.show();
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    window.move((desktop.width() - window.width()) / 2, (desktop.height() - window.height()) / 2);

    return app.exec();
}
