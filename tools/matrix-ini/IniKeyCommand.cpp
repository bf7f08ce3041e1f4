/*
 * Runs one invocation of the settings tool. run first checks for a help request, then parses the
 * arguments into file, key, value and the two flags, vets a file that already exists, and hands
 * off to read or write. Results go back through two strings: printed for standard output and
 * message for standard error. The Exit value becomes the process status. Both read and write open
 * the file with QSettings in INI format, so a key lands in the General section exactly where the
 * program looks for it.
 */
#include "IniKeyCommand.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Recognised only as the very first argument; parse strips it before counting the rest.
const char *const KeepOption = "--keep";

bool asksForHelp(const QStringList &arguments)
{
    const QStringList helpOptions{QStringLiteral("--help"), QStringLiteral("-h")};
    // Help counts only when it is the sole argument. "FILE --help" is parsed as FILE and KEY, so
    // it reads a key named --help.
    return arguments.size() == 1 && helpOptions.contains(arguments.first());
}

} // namespace

QString IniKeyCommand::usage()
{
    return QStringLiteral(
        "usage: matrix-ini FILE KEY               print KEY of the settings file FILE\n"
        "       matrix-ini FILE KEY VALUE         store VALUE under KEY\n"
        "       matrix-ini --keep FILE KEY VALUE  store VALUE unless FILE has KEY\n"
        "       matrix-ini --help                 print this text\n"
        "Reads and writes as the program does (INI format, keys in the General section).\n");
}

IniKeyCommand::Exit IniKeyCommand::run(const QStringList &arguments)
{
    if (asksForHelp(arguments)) {
        // Help puts the text on standard output with status Done. A usage error below puts the
        // same text on standard error with BadUsage.
        printed = usage();
        return Done;
    }
    if (!parse(arguments)) {
        message = usage();
        return BadUsage;
    }
    if (!fileIsUsable())
        return Failed;
    return writing ? write() : read();
}

bool IniKeyCommand::parse(const QStringList &arguments)
{
    QStringList rest = arguments;
    // Example: "--keep a.ini K V" sets keepExisting and leaves three items. "--keep a.ini K"
    // leaves two, which the check below refuses, because keeping needs a value.
    keepExisting = !rest.isEmpty() && rest.first() == QLatin1String(KeepOption);
    if (keepExisting)
        rest.removeFirst();
    if (rest.size() < 2 || rest.size() > 3 || (keepExisting && rest.size() != 3))
        return false;
    file = rest.at(0);
    key = rest.at(1);
    writing = rest.size() == 3;
    if (writing)
        value = rest.at(2);
    // QSettings treats a slash as a group separator: such a key would land in another section.
    return !file.isEmpty() && !key.isEmpty() && !key.contains(QLatin1Char('/')) && !key.contains(QLatin1Char('\\'));
}

bool IniKeyCommand::fileIsUsable()
{
    const QFileInfo info(file);
    // A missing file passes this check: a write creates it, and a read reports the absent key. A
    // directory or an unreadable file stops here, before QSettings touches it.
    if (info.exists() && (!info.isFile() || !info.isReadable())) {
        fail(QStringLiteral("%1 cannot be read; it is left as it is").arg(file));
        return false;
    }
    // The format check runs on a copy, so a file QSettings cannot parse is refused before write
    // could rewrite it.
    if (info.exists() && !parsesAsIni(file)) {
        fail(QStringLiteral("%1 is not a settings file the program can read; it is left as it is").arg(file));
        return false;
    }
    return true;
}

// QSettings keeps the files it parsed in a process-wide cache and reports a format error only to
// the object that read the file: a copy under a fresh name is read anew, whatever came before.
bool IniKeyCommand::parsesAsIni(const QString &path)
{
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("probe.ini"));
    // Failing to make the scratch directory or the copy counts as unparsable, so fileIsUsable
    // refuses the file. The directory and the copy go away when scratch leaves scope.
    if (!scratch.isValid() || !QFile::copy(path, copy))
        return false;
    const QSettings settings(copy, QSettings::IniFormat);
    return settings.status() == QSettings::NoError;
}

IniKeyCommand::Exit IniKeyCommand::read()
{
    QSettings settings(file, QSettings::IniFormat);
    // An absent key is an error. A key that holds an empty value prints an empty line instead.
    if (!settings.contains(key))
        return fail(QStringLiteral("%1 has no key %2").arg(file, key));
    printed = settings.value(key).toString() + QLatin1Char('\n');
    return Done;
}

IniKeyCommand::Exit IniKeyCommand::write()
{
    QSettings settings(file, QSettings::IniFormat);
    // With --keep, an existing key leaves the file untouched and still returns Done.
    if (keepExisting && settings.contains(key))
        return Done;
    settings.setValue(key, value);
    // sync writes now, so a write error shows in status here rather than going unnoticed when
    // settings is destroyed.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return fail(QStringLiteral("%1 could not be written").arg(file));
    return Done;
}

IniKeyCommand::Exit IniKeyCommand::fail(const QString &why)
{
    message = QStringLiteral("matrix-ini: %1\n").arg(why);
    return Failed;
}
