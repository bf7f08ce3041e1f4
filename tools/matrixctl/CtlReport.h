#pragma once

#include "CtlDeviceStatus.h"
#include "CtlPortNames.h"
#include "protocol/NetCardReply.h"
#include "protocol/SerialPortNames.h"

#include <QList>
#include <QMap>

#include <QString>

// How matrixctl prints what the device reported: "name: value" lines for people and grep, or one
// compact JSON object per line for scripts. Inputs, outputs and addresses count from 1.
class CtlReport
{
public:
    // Each route names its ports beside their numbers where the operator named them (with --json
    // every port's name, in "outputName" and "inputName").
    static QString status(const CtlDeviceStatus &status, const CtlPortNames &names, bool json);
    static QString netCard(const NetCardReply &card, bool json);
    // One port a line: the name to give --serial, then its device, description and maker,
    // separated by tabs (empty fields stay empty).
    static QString ports(const QList<SerialPortName> &ports, bool json);
    // A command as it went out, in the console's form: texts as sent, raw bytes as spaced hex.
    static QString echo(const QString &sent, bool rawBytes);
    // A text from the device or a file, shown with every character that is not printable as a dot.
    static QString printable(const QString &text);
    // A name from a file, safe to print on a terminal: a character that is not printable (a control
    // or format character: a line break, an escape sequence, a direction override) becomes
    // \u{XXXX}, so a name can neither break a line nor steer the terminal.
    static QString escaped(const QString &text);
    // Outputs and the inputs they show (both counted from 0) in words counted from 1, by input:
    // "outputs 2-4, 6-16 to input 1; output 5 to input 3".
    static QString outputsAndInputs(const QMap<int, int> &inputOfOutput);
};
