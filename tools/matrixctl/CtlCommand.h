#pragma once

#include "CtlParser.h"

#include <QJsonObject>

class CtlRunner;
class CtlServerRunner;

// One command of matrixctl, as one row of CtlCommands: its words, its help and its handlers.
// The help texts are translated in the context "CtlHelp".
struct CtlCommand
{
    const char *name;
    const char *usage;
    const char *summary;
    const char *details;  // empty when the summary says it all
    const char *examples; // one per line, without the leading "matrixctl"

    // Turns the command's arguments into a step, or fails the reader; null where the command cannot
    // follow another (it is taken before the commands are read).
    void (*read)(CtlParser::StepReader &reader, CtlStep &step);
    // Carries the step out on a link this run opened; false when it failed (and said why).
    bool (CtlRunner::*runOnDevice)(const CtlStep &step);
    // The request of the service's control protocol that carries the step; null where the command
    // does not go out as one request.
    QJsonObject (*request)(const CtlStep &step);
    // Prints what the service's answer holds; null where the answer holds nothing to print.
    bool (CtlServerRunner::*report)(const CtlStep &step, const QJsonObject &answer);
};
