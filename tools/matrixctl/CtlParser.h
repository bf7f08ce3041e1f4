#pragma once

#include "CtlPlan.h"
#include "settings/DeviceFacts.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Turns matrixctl's arguments into a checked plan, a help text, or the one message that explains
// what is wrong. Nothing here touches a link, so every bad input is found before a byte is sent.
class CtlParser
{
    Q_DECLARE_TR_FUNCTIONS(CtlParser)

public:
    // Reads the arguments of one command, keeping the first problem found.
    class StepReader;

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
    static constexpr int InputCount = DeviceFacts::InputCount;
    static constexpr int OutputCount = DeviceFacts::OutputCount;
    static constexpr int WallSideMax = DeviceFacts::WallSideMax;
    static constexpr int GapMax = DeviceFacts::GapMax;
    static constexpr int AddressCount = DeviceFacts::AddressCount;
    static constexpr int AudioCount = DeviceFacts::AudioCount;

private:
    friend class CtlCommands;
    // How each command's arguments become a step: the handlers of the table of commands.
    static void readRoute(StepReader &r, CtlStep &step);
    static void readOneByOne(StepReader &r, CtlStep &step);
    static void readInput(StepReader &r, CtlStep &step);
    static void readWall(StepReader &r, CtlStep &step);
    static void readAddress(StepReader &r, CtlStep &step);
    static void readTurn(StepReader &r, CtlStep &step);
    static void readAudio(StepReader &r, CtlStep &step);
    static void readResolution(StepReader &r, CtlStep &step);
    static void readStatus(StepReader &r, CtlStep &step);
    static void readNetCard(StepReader &r, CtlStep &step);
    static void readSend(StepReader &r, CtlStep &step);
    static void readSendHex(StepReader &r, CtlStep &step);
    static void readPreset(StepReader &r, CtlStep &step);
    static void readWatch(StepReader &r, CtlStep &step);
    static void readNames(StepReader &r, CtlStep &step);
    static void readClients(StepReader &r, CtlStep &step);
    static void readLog(StepReader &r, CtlStep &step);
};
