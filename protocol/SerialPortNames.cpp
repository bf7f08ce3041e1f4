/*
 * Lists the system's serial ports under stable names and tells why a port may not be opened.
 * available joins the system's port list with the links found in the stable folder, keeps only
 * links that lead to a character device, and lets named merge the two. stableName and access both
 * go through devicePath, so a bare name, a device file and a stable link resolve to the same
 * device file. The Unix checks use the process's effective identity and its groups.
 */
#include "SerialPortNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <iterator>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

const char *const SerialPortNames::StableFolderVariable = "MATRIX_SERIAL_BY_ID_DIR";

namespace {

const char *const SystemStableFolder = "/dev/serial/by-id";
const char *const DeviceFolder = "/dev/";

#ifdef Q_OS_UNIX
bool isCharacterDevice(const QString &path)
{
    struct stat info;
    // stat follows the link, so this tests the file a stable name leads to.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}

bool processHasGroup(gid_t group)
{
    // The effective group is checked first, as getgroups may leave it out.
    if (::getegid() == group)
        return true;
    // A first call with size 0 returns only the count; the list is then fetched into a vector of
    // that size.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // got can be smaller than count if the groups changed in between, or -1 on failure, which
    // skips the loop.
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
        if (groups[static_cast<size_t>(i)] == group)
            return true;
    }
    return false;
}

// The group worth joining: one other than root's that may read and write the file.
QString helpfulGroup(const struct stat &info)
{
    const mode_t groupReadWrite = S_IRGRP | S_IWGRP;
    // No advice when the group is root's, when it may not both read and write, or when the process
    // is already in it, since joining would not help.
    if (info.st_gid == 0 || (info.st_mode & groupReadWrite) != groupReadWrite || processHasGroup(info.st_gid))
        return QString();
    const struct group *entry = ::getgrgid(info.st_gid);
    // A gid without a group entry is given as its number.
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(info.st_gid);
}
#else
// Elsewhere there are no device files to name ports by.
bool isCharacterDevice(const QString &)
{
    return false;
}
#endif

} // namespace

QString SerialPortNames::stableFolder()
{
    // An empty variable counts as unset.
    const QString chosen = qEnvironmentVariable(StableFolderVariable);
    return chosen.isEmpty() ? QString::fromLatin1(SystemStableFolder) : chosen;
}

QMap<QString, QString> SerialPortNames::stableLinks()
{
    QMap<QString, QString> links;
    const QDir folder(stableFolder());
    for (const QFileInfo &link : folder.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        // canonicalFilePath resolves the link and is empty for one that leads nowhere, so such
        // links are left out.
        const QString device = link.canonicalFilePath();
        if (!device.isEmpty())
            links.insert(link.absoluteFilePath(), device);
    }
    return links;
}

QList<SerialPortName> SerialPortNames::named(const QList<SerialPortName> &system, const QMap<QString, QString> &links)
{
    QList<SerialPortName> ports;
    QStringList devicesSeen;
    for (SerialPortName port : system) {
        // key() gives the first link in name order that leads to this device, or an empty string
        // when none does.
        const QString link = links.key(port.device);
        if (!link.isEmpty())
            port.name = link;
        devicesSeen << port.device;
        ports << port;
    }
    // Links whose device the system did not list are added after the system's ports, one per
    // device, with no description or maker.
    for (auto it = links.constBegin(); it != links.constEnd(); ++it) {
        if (!devicesSeen.contains(it.value())) {
            ports << SerialPortName{it.key(), it.value(), QString(), QString()};
            devicesSeen << it.value();
        }
    }
    return ports;
}

QList<SerialPortName> SerialPortNames::available()
{
    QList<SerialPortName> system;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
#ifdef Q_OS_WIN
        const QString device = info.portName(); // COM3, as the operator knows it
#else
        const QString device = info.systemLocation();
#endif
        system << SerialPortName{device, device, info.description(), info.manufacturer()};
    }
    QMap<QString, QString> links = stableLinks();
    for (auto it = links.begin(); it != links.end();) {
        // erase returns the iterator past the removed entry, so the loop advances in both cases.
        it = isCharacterDevice(it.value()) ? std::next(it) : links.erase(it);
    }
    return named(system, links);
}

// A bare name (ttyUSB0, as older versions saved it) stands for the device file under /dev.
QString SerialPortNames::devicePath(const QString &port)
{
    // A text with a slash is taken as a path; "ttyUSB0" becomes "/dev/ttyUSB0".
    const QString path = port.contains(QLatin1Char('/')) ? port : QLatin1String(DeviceFolder) + port;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // A missing file gives an empty canonical path, and then the unresolved path is kept.
    return canonical.isEmpty() ? path : canonical;
}

QString SerialPortNames::stableName(const QString &port)
{
    if (port.isEmpty())
        return port;
    const QMap<QString, QString> links = stableLinks();
    // Already a stable name: returned unchanged.
    if (links.contains(port))
        return port;
    // Otherwise the port's resolved device is looked up among the links' targets.
    const QString link = links.key(devicePath(port));
    return link.isEmpty() ? port : link;
}

SerialPortAccess SerialPortNames::access(const QString &port)
{
    SerialPortAccess result;
    result.device = devicePath(port);
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(result.device);
    struct stat info;
    // The effective identity decides, as for the open itself. A folder on the way that may not
    // be searched denies the port as well, but no group of the port's helps then.
    if (::stat(path.constData(), &info) != 0) {
        // Only a permission error counts as denied; a missing device gives neither a denial nor a
        // group.
        result.denied = errno == EACCES;
        return result;
    }
    // AT_EACCESS makes faccessat test the effective IDs; success, or a failure other than EACCES,
    // leaves denied false.
    if (::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) == 0 || errno != EACCES)
        return result;
    result.denied = true;
    // group stays empty when helpfulGroup finds no group worth joining.
    result.group = helpfulGroup(info);
#endif
    return result;
}
