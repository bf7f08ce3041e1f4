/*
 * Prepares and enters the per-user folder the panel runs in. prepare makes the folder, then copies
 * each run file from the source where its content differs. It then adds, into each same-named INI
 * file, the keys from the source's defaults folder that the file lacks. enter makes the folder
 * current. SettingsStore resolves its file names against the current directory, so enter has to
 * come before settings are read.
 */
#include "WorkingDirectory.h"

#include "BuildInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

const char *const WorkingDirectory::DefaultsFolder = "defaults";

namespace {

const char *const FolderName = "matrix-controller";

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file gives empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

const QStringList &WorkingDirectory::runFiles()
{
    static const QStringList names = {QStringLiteral("Lang/zh_cn.qm"), QStringLiteral("Lang/zh_tw.qm"),
                                      QStringLiteral("resource.dll"), QStringLiteral("logo.png")};
    return names;
}

QString WorkingDirectory::defaultPath()
{
    // The XDG rule itself: an empty or relative XDG_DATA_HOME counts as unset.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // With XDG_DATA_HOME unset, the path is the home folder's .local/share/matrix-controller.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QLatin1Char('/') + QLatin1String(FolderName));
}

QString WorkingDirectory::installedRunFiles(const QString &programFolder)
{
    const QString folder = QDir::cleanPath(programFolder + QLatin1Char('/') + QLatin1String(BuildInfo::RunFilesFromPrograms));
    // The last run file serves as the marker: if it is not a file there, the text is empty.
    return QFileInfo(folder + QLatin1Char('/') + runFiles().constLast()).isFile() ? folder : QString();
}

bool WorkingDirectory::prepare(const QString &source, const QString &dir, QString *error)
{
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot make the working directory %1").arg(dir);
        return false;
    }
    // The first run file that cannot be copied stops preparation, with its reason in error.
    // Defaults are then not added.
    for (const QString &name : runFiles()) {
        if (!copyRunFile(source + QLatin1Char('/') + name, dir + QLatin1Char('/') + name, error))
            return false;
    }
    const QDir defaults(source + QLatin1Char('/') + QLatin1String(DefaultsFolder));
    // Only *.ini files, in name order. A missing defaults folder lists nothing, so no keys are
    // added.
    for (const QString &name : defaults.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name))
        addMissingDefaults(defaults.filePath(name), dir + QLatin1Char('/') + name);
    return true;
}

bool WorkingDirectory::enter(const QString &dir, QString *error)
{
    if (QDir::setCurrent(dir))
        return true;
    *error = QStringLiteral("cannot enter the working directory %1").arg(dir);
    return false;
}

// Written whole or not at all, and only when it differs, so an unchanged file keeps its date.
bool WorkingDirectory::copyRunFile(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(from, source.errorString());
        return false;
    }
    const QByteArray content = source.readAll();
    // Identical content is not rewritten, so the file's modification time stays.
    if (QFileInfo::exists(to) && contentOf(to) == content)
        return true;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // copy leaves the old file whole.
    QSaveFile target(to);
    // mkpath makes subfolders such as Lang before the file is opened.
    if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !target.open(QIODevice::WriteOnly)
        || target.write(content) != content.size() || !target.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(to, target.errorString());
        return false;
    }
    return true;
}

// Only keys the file lacks are added. A file that exists but cannot be read, or does not read as
// INI, is the operator's: it is not rewritten from what little could be read.
void WorkingDirectory::addMissingDefaults(const QString &defaults, const QString &target)
{
    // Opening the file only tests that it can be read. A missing file is allowed and gets made.
    if (QFileInfo::exists(target) && !QFile(target).open(QIODevice::ReadOnly))
        return;
    QSettings settings(target, QSettings::IniFormat);
    // A format error also stops here, so a file QSettings cannot parse is never rewritten.
    if (settings.status() != QSettings::NoError)
        return;
    const QSettings given(defaults, QSettings::IniFormat);
    bool added = false;
    for (const QString &key : given.allKeys()) {
        if (!settings.contains(key)) {
            settings.setValue(key, given.value(key));
            added = true;
        }
    }
    // Writing only when a key was added leaves a complete file untouched.
    if (added)
        settings.sync();
}
