#pragma once

#include "SerialPortAccess.h"
#include "SerialPortName.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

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
