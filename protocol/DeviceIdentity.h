#pragma once

#include <QString>

// One name for one device however it is reached: a serial port by its device number (the same
// under /dev/ttyUSB0, a /dev/serial/by-id link or a pseudo-terminal's link), else by the path
// with its links resolved; a network card by its address and port ("localhost:6800" and
// "127.0.0.1:6800" are one). Two services that would reach one device under different names
// find each other by it.
class DeviceIdentity
{
public:
    // target: a serial port's path, or "host:port".
    static QString of(const QString &target);

private:
    static QString ofPath(const QString &name);
    static QString ofEndpoint(const QString &host, const QString &port);
};
