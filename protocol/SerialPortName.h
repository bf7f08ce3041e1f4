#pragma once

#include <QString>

// One serial port as the operator picks it: by its stable name under /dev/serial/by-id/ when the
// system gives it one (it survives a reboot and a change of USB socket), else by its device file.
struct SerialPortName
{
    QString name;        // what is shown, opened and saved
    QString device;      // the device file behind it, e.g. /dev/ttyUSB0
    QString description; // from the system, may be empty
    QString manufacturer;
};
