/*
 * Turns the command line into a working directory and a language for this start only. answerAlone
 * runs on the raw argv before any QApplication exists; begin then parses the remaining words
 * through parse and takeValue and hands over to apply, which picks the directory, prepares and
 * enters it, and only then writes the language into the settings snapshot. Each step returns -1 to
 * go on or a non-negative exit code: 2 for a command line it cannot read, 1 when the directory
 * cannot be made or entered.
 */
#include "StartOptions.h"

#include "BuildInfo.h"
#include "settings/SettingsSnapshot.h"
#include "settings/SettingsStore.h"
#include "settings/WorkingDirectory.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

// Both codes are non-negative, because main treats any result of 0 or more as the exit code and -1
// as "go on".
constexpr int BadInput = 2;
constexpr int CannotStart = 1;

// The langType numbers AppConfig.ini keeps.
constexpr int SimplifiedLangType = 0;
constexpr int TraditionalLangType = 1;
constexpr int EnglishLangType = 2;

// The language names of --lang and the langType numbers they stand for.
struct LanguageName
{
    const char *name;
    int langType;
};
// parse searches this table with an exact, case-sensitive match, so "EN" or "zh-CN" is refused
// rather than mapped.
const LanguageName Languages[] = {{"zh_CN", SimplifiedLangType}, {"zh_TW", TraditionalLangType}, {"en", EnglishLangType}};

// Used in the help text, in the version line and as the prefix of every message on standard error.
const char *const ProgramName = "matrix-controller";

} // namespace

// Printed before any translation is chosen, like the help of the other programs: in English.
QString StartOptions::helpText()
{
    // %1 is the program name and %2 the default working directory as WorkingDirectory computes it
    // on this machine, so the help shows the real path.
    return QStringLiteral(
               "Usage: %1 [--workdir DIR] [--lang en|zh_CN|zh_TW]\n"
               "\n"
               "The control panel of the HDMI matrix switcher and its video wall.\n"
               "\n"
               "Options:\n"
               "  --workdir DIR   run in DIR, which holds the settings (AppConfig.ini, UserData.ini),\n"
               "                  the aliases (AliasConfig.ini) and the card list (ipmanager). DIR is\n"
               "                  made when missing and gets the run files (Lang/, resource.dll, logo.png)\n"
               "                  and the default settings it lacks; the operator's files are kept.\n"
               "  --lang LANG     the language of this start only: en, zh_CN or zh_TW. The language\n"
               "                  chosen in the menu (AppConfig.ini) stays as it is.\n"
               "  -h, --help      this help\n"
               "  --version       the version\n"
               "\n"
               "Working directory: without --workdir the installed program runs in\n"
               "${XDG_DATA_HOME:-$HOME/.local/share}/matrix-controller, here\n"
               "%2,\n"
               "prepared as for --workdir. Started from its build folder it runs in the current\n"
               "directory, as the start command (scripts/run.sh) prepares it.\n"
               "\n"
               "Qt's own options (-platform, -style, ...) are accepted as well.\n")
        .arg(QLatin1String(ProgramName), WorkingDirectory::defaultPath());
}

QString StartOptions::versionText()
{
    return QStringLiteral("%1 %2\n").arg(QLatin1String(ProgramName), QLatin1String(BuildInfo::Version));
}

// Scans argv directly because Qt has not yet taken its own options out. The first help or version
// word wins: "--version --help" prints only the version. Every other word, including a bad one, is
// left for parse.
int StartOptions::answerAlone(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *word = argv[i];
        if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0) {
            std::fputs(helpText().toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (std::strcmp(word, "--version") == 0) {
            std::fputs(versionText().toLocal8Bit().constData(), stdout);
            return 0;
        }
    }
    return -1;
}

// Accepts both "--lang=en" and "--lang en"; in the second form it moves i onto the value, so the
// loop in parse skips it. "--lang=" never takes the next word, and its empty value is refused.
bool StartOptions::takeValue(const QStringList &arguments, int &i, const QString &name, QString &value,
                             QString *error)
{
    const QString &word = arguments.at(i);
    if (word.startsWith(name + QLatin1Char('=')))
        value = word.mid(name.size() + 1);
    else if (i + 1 < arguments.size())
        value = arguments.at(++i);
    if (value.isEmpty()) {
        *error = QStringLiteral("option %1 needs a value").arg(name);
        return false;
    }
    return true;
}

bool StartOptions::parse(const QStringList &arguments, QString *error)
{
    const QString workDirOption = QStringLiteral("--workdir");
    const QString langOption = QStringLiteral("--lang");
    // Each word is judged by its text before '=', so both option spellings match here. A repeated
    // option overwrites the earlier value. The first word that is not an option stops the parse.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &word = arguments.at(i);
        const QString name = word.section(QLatin1Char('='), 0, 0);
        if (name == workDirOption) {
            if (!takeValue(arguments, i, workDirOption, workDir, error))
                return false;
        } else if (name == langOption) {
            QString value;
            if (!takeValue(arguments, i, langOption, value, error))
                return false;
            // Reset before matching so that an earlier valid --lang cannot hide a later invalid
            // one.
            language = NoLanguage;
            for (const LanguageName &l : Languages) {
                if (value == QLatin1String(l.name))
                    language = l.langType;
            }
            if (language == NoLanguage) {
                *error = QStringLiteral("--lang: \"%1\" is none of en, zh_CN, zh_TW").arg(value);
                return false;
            }
        } else {
            *error = word.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option \"%1\"").arg(word)
                                                       : QStringLiteral("unexpected argument \"%1\"").arg(word);
            return false;
        }
    }
    return true;
}

// The build tree's program keeps running where it was started (the start command prepares it).
QString StartOptions::chosenWorkDir(const QString &installedRunFiles) const
{
    // A given --workdir is made absolute against the directory the program was started in. Without
    // one, only an installed program moves to the default path; an empty result keeps the build
    // tree's program where it is.
    if (!workDir.isEmpty())
        return QDir(workDir).absolutePath();
    return installedRunFiles.isEmpty() ? QString() : WorkingDirectory::defaultPath();
}

QString StartOptions::runFilesSource(const QString &programFolder)
{
    const QString installed = WorkingDirectory::installedRunFiles(programFolder);
    if (!installed.isEmpty())
        return installed;
    // The program's own folder counts as a build run folder when the last name in
    // WorkingDirectory::runFiles() exists there as a file.
    const bool buildRunFolder = QFileInfo(programFolder + QLatin1Char('/') + WorkingDirectory::runFiles().constLast()).isFile();
    return buildRunFolder ? programFolder : QString();
}

bool StartOptions::enterPrepared(const QString &dir, const QString &source)
{
    QString error = QStringLiteral("cannot make the working directory %1").arg(dir);
    // Without a source the directory is only made; mkpath also succeeds when it already exists.
    // The generic message above stays as the reason unless prepare or enter supplies its own.
    const bool prepared = source.isEmpty() ? QDir().mkpath(dir) : WorkingDirectory::prepare(source, dir, &error);
    if (prepared && WorkingDirectory::enter(dir, &error))
        return true;
    std::fprintf(stderr, "%s: %s\n", ProgramName, error.toLocal8Bit().constData());
    return false;
}

int StartOptions::apply(const QString &programFolder) const
{
    const QString dir = chosenWorkDir(WorkingDirectory::installedRunFiles(programFolder));
    // An empty directory skips preparing and entering altogether.
    if (!dir.isEmpty() && !enterPrepared(dir, runFilesSource(programFolder)))
        return CannotStart;
    // The snapshot is read from the working directory, so only now; it is not stored. A prepared
    // working directory (the installed panel's, or one given) without a chosen language speaks
    // the system's; the demo stores English, the build tree's own folder keeps its default.
    if (language != NoLanguage)
        settingsSnapshot().langType = language;
    else if (!dir.isEmpty() && !SettingsStore::hasLangType())
        settingsSnapshot().langType = systemLanguage(QProcessEnvironment::systemEnvironment());
    // -1: the program goes on, as begin and main expect.
    return -1;
}

int StartOptions::systemLanguage(const QProcessEnvironment &environment)
{
    QString locale;
    // The first non-empty variable wins, even when it names no Chinese locale: LC_ALL=C with
    // LANG=zh_CN.UTF-8 gives English.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment.value(QLatin1String(name));
        if (!locale.isEmpty())
            break;
    }
    // The encoding and modifier are cut off: "zh_TW.UTF-8" and "zh_TW@x" both give the tag
    // "zh_TW", hence Traditional. With all three variables unset the tag is empty and the result
    // is English.
    const QString tag = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (tag == QLatin1String("zh_CN"))
        return SimplifiedLangType;
    if (tag == QLatin1String("zh_TW") || tag == QLatin1String("zh_HK"))
        return TraditionalLangType;
    return EnglishLangType;
}

int StartOptions::begin(const QStringList &arguments, const QString &programFolder)
{
    StartOptions options;
    QString error;
    // A parse failure prints the first reason with a pointer to --help and exits with 2; nothing
    // has been entered or changed yet.
    if (!options.parse(arguments, &error)) {
        std::fprintf(stderr, "%s: %s (see --help)\n", ProgramName, error.toLocal8Bit().constData());
        return BadInput;
    }
    return options.apply(programFolder);
}
