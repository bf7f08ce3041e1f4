#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The panel's command line: where it runs (--workdir) and, for this start only, its language
// (--lang). --help and --version are answered before any window system is needed.
class StartOptions
{
public:
    static constexpr int NoLanguage = -1;

    // Answers --help or --version on standard output and returns the exit code; -1 when the
    // command line asks for neither and the program goes on.
    static int answerAlone(int argc, char *argv[]);
    static QString helpText();
    static QString versionText();

    // Reads the command line (without the program name) and applies it: returns the exit code
    // when the program must not go on (the reason on standard error), -1 when it goes on.
    static int begin(const QStringList &arguments, const QString &programFolder);

    // Reads the command line without the program name (Qt's own options already taken out).
    // False, with the reason, on anything it does not know.
    bool parse(const QStringList &arguments, QString *error);

    // Enters the working directory, prepared from the run files where there are any to prepare
    // it from, and puts the language into the settings snapshot without storing it. Returns the
    // exit code after a failure (the reason on standard error), -1 when the program goes on.
    int apply(const QString &programFolder) const;

    // The langType of the system's language as the environment names it (LC_ALL, LC_MESSAGES,
    // LANG, the first set): zh_CN Simplified, zh_TW and zh_HK Traditional, anything else English.
    static int systemLanguage(const QProcessEnvironment &environment);

    QString workDir;      // empty: the default
    int language = NoLanguage; // a langType number

private:
    bool takeValue(const QStringList &arguments, int &i, const QString &name, QString &value, QString *error);
    QString chosenWorkDir(const QString &installedRunFiles) const;
    // Where a working directory gets its run files: the installation, else the build's run folder
    // the program lies in; empty when neither holds them.
    static QString runFilesSource(const QString &programFolder);
    static bool enterPrepared(const QString &dir, const QString &source);
};
