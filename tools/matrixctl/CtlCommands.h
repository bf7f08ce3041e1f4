#pragma once

#include "CtlCommand.h"

#include <QList>
#include <QString>

// matrixctl's one table of commands, in the order of "matrixctl --help": a new command is a new row
// (and its handlers), which the parser, the help, the bash completion and both runners follow.
class CtlCommands
{
public:
    static const QList<CtlCommand> &all();
    // The row of the command named, or null.
    static const CtlCommand *find(const QString &name);

private:
    static const QList<CtlCommand> table;
};
