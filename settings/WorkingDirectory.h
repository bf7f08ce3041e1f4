#pragma once

#include <QString>
#include <QStringList>

// The folder the panel runs in, which holds every file it reads and writes. An installed panel
// runs in a per-user folder that it prepares from the installed run files; prepared again on
// every start, it gets fresh run files and the default settings it lacks, and the operator's
// settings, aliases and card list stay exactly as they are.
class WorkingDirectory
{
public:
    // The files the program loads from its working directory and never writes.
    static const QStringList &runFiles();
    // Below the run files: INI files whose keys a working directory gets when it lacks them.
    static const char *const DefaultsFolder;

    // ${XDG_DATA_HOME:-$HOME/.local/share}/matrix-controller
    static QString defaultPath();
    // The installed run files beside the programs' folder, or an empty text when the programs do
    // not run from an installation (the build tree).
    static QString installedRunFiles(const QString &programFolder);

    // Makes `dir` when missing, copies the run files from `source` into it where they differ, and
    // adds the missing default keys. A settings file that cannot be read is left untouched.
    // False, with the reason, when the folder or a run file cannot be made.
    static bool prepare(const QString &source, const QString &dir, QString *error);
    // Makes `dir` the current directory; false, with the reason, when it cannot be entered.
    static bool enter(const QString &dir, QString *error);

private:
    static bool copyRunFile(const QString &from, const QString &to, QString *error);
    static void addMissingDefaults(const QString &defaults, const QString &target);
};
