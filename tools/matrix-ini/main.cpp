// matrix-ini: one key of a settings file, read or written as the program reads it.
#include "IniKeyCommand.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    IniKeyCommand command;
    const IniKeyCommand::Exit exit = command.run(QCoreApplication::arguments().mid(1));
    std::fputs(command.output().toLocal8Bit().constData(), stdout);
    std::fputs(command.error().toLocal8Bit().constData(), stderr);
    return exit;
}
