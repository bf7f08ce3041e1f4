#include "ApplicationLook.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QResource>
#include <QStringList>

const char *const ApplicationLook::FontFamily = "微软雅黑";

// The embedded resources live in a static library: pull them into the program. Resource
// initialisation must stand outside any namespace.
static void initEmbeddedResources()
{
    Q_INIT_RESOURCE(resource);
}

namespace {

// The look asks for the Windows CJK font under either of its names; where it is missing, the
// free CJK face draws the Chinese texts instead of empty boxes.
void substituteCjkFont()
{
    const QStringList substitutes = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK TC")};
    QFont::insertSubstitutions(QString::fromUtf8(ApplicationLook::FontFamily), substitutes);
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), substitutes);
}

} // namespace

void ApplicationLook::install(QApplication &app)
{
    initEmbeddedResources();
    QResource::registerResource(QStringLiteral("resource.dll"), QString());
    substituteCjkFont();
    QFile sheet(QStringLiteral(":/resource/qss/writestyle.qss"));
    sheet.open(QIODevice::ReadOnly); // without the sheet the program runs unstyled
    app.setStyleSheet(QString::fromUtf8(sheet.readAll().constData()));
}

void ApplicationLook::applyFont(QApplication &app)
{
    app.setFont(QFont(QString::fromUtf8(FontFamily)));
}
