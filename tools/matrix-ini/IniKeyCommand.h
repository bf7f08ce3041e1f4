#pragma once

#include <QString>
#include <QStringList>

// One key of an INI settings file, read or written through QSettings in INI format: the rules the
// program reads its settings files with. The scripts that prepare a working directory write
// through it, so a value holding quotes, commas, semicolons or backslashes (a path, say) reads
// back exactly as it was given.
//
//   matrix-ini FILE KEY                 prints the key's text, as the program reads it
//   matrix-ini FILE KEY VALUE           stores VALUE under KEY
//   matrix-ini --keep FILE KEY VALUE    stores VALUE unless FILE has KEY already
//   matrix-ini --help                   prints the usage on standard output
//
// Keys stand at the top level, in the General section, as the program keeps them. A file that
// exists but cannot be read, or that is not INI text the program can read, is left as it is.
class IniKeyCommand
{
public:
    enum Exit { Done = 0, Failed = 1, BadUsage = 2 };

    // Takes the arguments after the program's name.
    Exit run(const QStringList &arguments);
    // What to print: the value read, or why the command failed.
    QString output() const { return printed; }
    QString error() const { return message; }
    static QString usage();

private:
    bool parse(const QStringList &arguments);
    Exit read();
    Exit write();
    bool fileIsUsable();
    static bool parsesAsIni(const QString &path);
    Exit fail(const QString &why);

    QString file;
    QString key;
    QString value;
    bool writing = false;
    bool keepExisting = false;
    QString printed;
    QString message;
};
