#pragma once

#include <QString>

// Why a serial port may not be opened by this user, in the terms the advice needs.
struct SerialPortAccess
{
    bool denied = false;
    QString device; // the device file the permission is missing on
    QString group;  // the group that may use it and that this user is not in; empty if none
};
