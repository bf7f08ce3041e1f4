#include "TrafficLog.h"

#include "ConsoleLine.h"

#include <QDir>
#include <QRegularExpression>

#include <utility>

const char *const TrafficLog::Folder = "logs";

namespace {

const QString NamePattern = QStringLiteral("^traffic-(\\d{4}-\\d{2}-\\d{2})\\.log$");
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

TrafficLog::TrafficLog(QObject *parent, Clock clock)
    : QObject(parent)
    , clock(std::move(clock))
{
    removeOldFiles();
}

QString TrafficLog::fileName(const QDate &day)
{
    return QStringLiteral("%1/traffic-%2.log").arg(QLatin1String(Folder), day.toString(DateFormat));
}

// Goes by the date in the name: a copied or touched file keeps the day it belongs to.
void TrafficLog::removeOldFiles()
{
    const QDate oldestKept = clock().date().addDays(1 - KeptDays);
    const QRegularExpression pattern(NamePattern);
    QDir folder{QString::fromLatin1(Folder)};
    for (const QString &name : folder.entryList({QStringLiteral("traffic-*.log")}, QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        const QDate day = QDate::fromString(match.captured(1), DateFormat);
        if (match.hasMatch() && day.isValid() && day < oldestKept)
            folder.remove(name);
    }
}

void TrafficLog::append(const ConsoleLine &line)
{
    const QDate day = line.time().date();
    if (day != fileDay && !openFor(day))
        return;
    if (!file.isOpen())
        return;
    const QByteArray bytes = (line.fileForm() + QLatin1Char('\n')).toUtf8();
    if (file.size() + bytes.size() > MaxDayBytes) {
        if (!fullReported)
            report(tr("The traffic log %1 is full for today; later lines are not written to it.")
                       .arg(file.fileName()));
        fullReported = true;
        return;
    }
    write(bytes);
}

bool TrafficLog::openFor(const QDate &day)
{
    file.close();
    fileDay = day; // a file that cannot be opened is not tried again until the day changes
    fullReported = false;
    file.setFileName(fileName(day));
    if (QDir().mkpath(QLatin1String(Folder)) && file.open(QIODevice::WriteOnly | QIODevice::Append))
        return true;
    report(tr("The traffic log %1 cannot be written: %2").arg(file.fileName(), file.errorString()));
    return false;
}

// Flushed line by line, so the file holds what the console showed up to a crash.
void TrafficLog::write(const QByteArray &bytes)
{
    if (file.write(bytes) == bytes.size() && file.flush())
        return;
    const QString error = file.errorString();
    file.close();
    report(tr("The traffic log %1 cannot be written: %2").arg(file.fileName(), error));
}

void TrafficLog::report(const QString &text)
{
    emit problem(text);
}
