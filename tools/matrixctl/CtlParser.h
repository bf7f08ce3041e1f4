#pragma once

#include "CtlPlan.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Turns matrixctl's arguments into a checked plan, a help text, or the one message that explains
// what is wrong. Nothing here touches a link, so every bad input is found before a byte is sent.
class CtlParser
{
    Q_DECLARE_TR_FUNCTIONS(CtlParser)

public:
    struct Result
    {
        enum Outcome { Run, Help, Error };
        Outcome outcome = Error;
        CtlPlan plan;
        QString text; // the help text, or the error message
    };

    // arguments: the command line without the program name.
    static Result parse(const QStringList &arguments);

    static const QStringList &resolutions();
    static constexpr int InputCount = 5;
    static constexpr int OutputCount = 16;
    static constexpr int WallSideMax = 15;
    static constexpr int GapMax = 255;
    static constexpr int AddressCount = 16;
    static constexpr int AudioCount = 4;
};
