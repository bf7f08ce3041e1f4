#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The help texts of matrixctl: the whole program and each command, with examples, as the table
// of commands (CtlCommands) holds them.
class CtlHelp
{
    Q_DECLARE_TR_FUNCTIONS(CtlHelp)

public:
    static QStringList commands();
    static bool knows(const QString &command);
    // The command's synopsis, e.g. "route IN OUT...".
    static QString usage(const QString &command);
    static QString general();
    static QString forCommand(const QString &command);
    // The line after a message about a command's arguments that points to its help.
    static QString hintFor(const QString &command);
};
