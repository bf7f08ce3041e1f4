#pragma once

#include <QString>

// The device's facts as matrixctl's help and messages word them, all taken from DeviceFacts.
class CtlFacts
{
public:
    // The baud rates, joined by separator: "9600|115200".
    static QString baudRates(const QString &separator);
    // The wall's signals as typed: "hdmi1|hdmi2|hdmi3|hdmi4".
    static QString hdmiSignals(const QString &separator);
    // A help text with its fact placeholders filled in:
    //   %1 inputs, %2 outputs, %3 "One By One" outputs, %4 the first output "One By One" leaves,
    //   %5 wall side, %6 side that cannot be sent, %7 largest gap, %8 display addresses,
    //   %9 audio outputs, %10 HDMI signals, %11 signal names "hdmi1|...", %12 baud rates
    //   "9600|115200", %13 default baud, %14 default network port, %15 the most records "log" prints.
    static QString filled(const QString &text);
};
