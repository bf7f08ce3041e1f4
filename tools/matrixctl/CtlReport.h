#pragma once

#include "CtlDeviceStatus.h"
#include "protocol/NetCardReply.h"
#include "protocol/SerialPortNames.h"

#include <QList>

#include <QString>

// How matrixctl prints what the device reported: "name: value" lines for people and grep, or one
// compact JSON object per line for scripts. Inputs, outputs and addresses count from 1.
class CtlReport
{
public:
    static QString status(const CtlDeviceStatus &status, bool json);
    static QString netCard(const NetCardReply &card, bool json);
    // One port a line: the name to give --serial, then its device, description and maker,
    // separated by tabs (empty fields stay empty).
    static QString ports(const QList<SerialPortName> &ports, bool json);
    // A command as it went out, in the console's form: texts as sent, raw bytes as spaced hex.
    static QString echo(const QString &sent, bool rawBytes);
    // A text from the device or a file, shown with every character that is not printable as a dot.
    static QString printable(const QString &text);
};
