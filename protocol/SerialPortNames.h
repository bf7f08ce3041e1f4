#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// One serial port as the operator picks it: by its stable name under /dev/serial/by-id/ when the
// system gives it one (it survives a reboot and a change of USB socket), else by its device file.
struct SerialPortName
{
    QString name;        // what is shown, opened and saved
    QString device;      // the device file behind it, e.g. /dev/ttyUSB0
    QString description; // from the system, may be empty
    QString manufacturer;
};

// Why a serial port may not be opened by this user, in the terms the advice needs.
struct SerialPortAccess
{
    bool denied = false;
    QString device; // the device file the permission is missing on
    QString group;  // the group that may use it and that this user is not in; empty if none
};

// The serial ports of the system under the names Linux users know, and what keeps a user from one.
class SerialPortNames
{
public:
    // The folder of stable names: /dev/serial/by-id, or the folder this environment variable
    // names (for tests only).
    static const char *const StableFolderVariable;
    static QString stableFolder();

    // Every serial port the system lists, plus every stable name whose device is a character
    // device, in that order; each port once, under its stable name where one exists.
    static QList<SerialPortName> available();
    // The same rule on given facts: the system's ports (device, description, maker) and the
    // stable links (link -> the device it leads to).
    static QList<SerialPortName> named(const QList<SerialPortName> &system, const QMap<QString, QString> &links);

    // The stable name of a port given by its device file, its bare name (ttyUSB0) or a stable
    // name; the port as given when it has none.
    static QString stableName(const QString &port);

    // Whether this user lacks the permission to read and write the port's device file.
    static SerialPortAccess access(const QString &port);

private:
    static QMap<QString, QString> stableLinks();
    static QString devicePath(const QString &port);
};
