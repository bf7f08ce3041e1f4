#include "DeviceIdentity.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

QString DeviceIdentity::of(const QString &target)
{
    const int colon = target.lastIndexOf(QLatin1Char(':'));
    if (!target.startsWith(QLatin1Char('/')) && colon > 0)
        return ofEndpoint(target.left(colon), target.mid(colon + 1));
    return ofPath(target);
}

QString DeviceIdentity::ofPath(const QString &name)
{
    // A bare port name ("ttyUSB0") is the port under /dev, as the serial port library takes it.
    const QString path = name.contains(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode))
        return QStringLiteral("char-%1-%2").arg(major(info.st_rdev)).arg(minor(info.st_rdev));
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? name : resolved; // a port not plugged in yet keeps its name
}

// A name is looked up (as the link itself does when it connects); one that does not resolve
// stays as it was given.
QString DeviceIdentity::ofEndpoint(const QString &host, const QString &port)
{
    QHostAddress address(host);
    if (address.isNull()) {
        const QList<QHostAddress> found = QHostInfo::fromName(host).addresses();
        for (const QHostAddress &a : found) {
            if (address.isNull() || a.protocol() == QAbstractSocket::IPv4Protocol)
                address = a;
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                break;
        }
    }
    const QString shown = address.isNull() ? host.toLower() : address.toString();
    return QStringLiteral("%1:%2").arg(shown, QString::number(port.toUInt()));
}
