#pragma once

#include <QString>

// Where a link goes: a serial port and its baud rate, or a host and its TCP port.
struct LinkEndpoint
{
    QString address; // "/dev/ttyUSB0" or "192.168.1.168"
    int number = 0;  // baud rate or TCP port

    QString name(bool withNumber) const
    {
        return withNumber ? QStringLiteral("%1:%2").arg(address).arg(number) : address;
    }
};
