#include "TrafficLog.h"

#include "ConsoleLine.h"

#include <QDir>
#include <QFileInfo>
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
    const QFileInfo folderInfo{QString::fromLatin1(Folder)};
    if (folderInfo.isSymLink()) {
        startNotice = tr("Old traffic logs are not removed: %1 is a link to %2, a folder this program does not own.")
                          .arg(QLatin1String(Folder), folderInfo.symLinkTarget());
        return;
    }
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
    if (reporting)
        return;
    if (!startNotice.isEmpty())
        report(std::exchange(startNotice, QString()));
    if (!isDue(line))
        return;
    const QByteArray bytes = (line.fileForm() + QLatin1Char('\n')).toUtf8();
    if (file.size() + bytes.size() > MaxDayBytes) {
        if (!fullReported) {
            fullReported = true;
            report(tr("The traffic log %1 is full for today; later lines are not written to it.")
                       .arg(file.fileName()));
        }
        return;
    }
    write(bytes);
}

// Whether the day's file is open for the line: opened on a new day, and again once the wait after
// a failure is over.
bool TrafficLog::isDue(const ConsoleLine &line)
{
    const QDate day = line.time().date();
    const bool retryDue = !file.isOpen() && failing && line.time() >= retryAt;
    if ((day != fileDay || retryDue) && openFor(day))
        return true;
    if (file.isOpen())
        return true;
    ++missedLines;
    return false;
}

bool TrafficLog::openFor(const QDate &day)
{
    file.close();
    fileDay = day;
    fullReported = false;
    file.setFileName(fileName(day));
    if (QDir().mkpath(QLatin1String(Folder)) && file.open(QIODevice::WriteOnly | QIODevice::Append))
        return true;
    failed(file.errorString());
    return false;
}

// Flushed line by line, so the file holds what the console showed up to a crash.
void TrafficLog::write(const QByteArray &bytes)
{
    if (file.write(bytes) == bytes.size() && file.flush()) {
        if (failing)
            recovered();
        return;
    }
    const QString error = file.errorString();
    file.close();
    ++missedLines;
    failed(error);
}

// Said once until writing works again: a disk stays full for a while.
void TrafficLog::failed(const QString &error)
{
    retryAt = clock().addMSecs(RetryMs);
    if (failing)
        return;
    failing = true;
    report(tr("The traffic log %1 cannot be written: %2. It is tried again every %3 s.")
               .arg(file.fileName(), error)
               .arg(RetryMs / 1000));
}

void TrafficLog::recovered()
{
    failing = false;
    report(tr("The traffic log %1 is written again; lines not written meanwhile: %2.")
               .arg(file.fileName())
               .arg(std::exchange(missedLines, 0)));
}

void TrafficLog::report(const QString &text)
{
    reporting = true;
    emit problem(text);
    reporting = false;
}
