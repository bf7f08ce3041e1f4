#include "AuditLog.h"

#include "ServiceLog.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

const char *const AuditLog::Folder = "logs";

namespace {

const QString DayPattern = QStringLiteral("yyyy-MM-dd");

// A listener names its clients "<listener> <address>" ("control 10.0.0.5:50412"); the panel's
// own operator has no address.
QString addressOf(const QueueClient &client)
{
    return client.session == 0 ? QString() : client.name.section(QLatin1Char(' '), 1);
}

QString roleOf(const QueueClient &client)
{
    return client.role.isEmpty() && client.session == 0 ? QStringLiteral("panel") : client.role;
}

} // namespace

AuditLog::AuditLog(const QString &folder) : dir(folder) {}

AuditLog::AuditLog(const QString &folder, const Limits &limits) : AuditLog(folder)
{
    bounds = limits;
}

QJsonObject AuditLog::labelChange(bool input, int port, const QString &name)
{
    return {{QStringLiteral("cmd"), QStringLiteral("label.set")},
            {QStringLiteral("kind"), input ? QStringLiteral("input") : QStringLiteral("output")},
            {QStringLiteral("port"), port + 1},
            {QStringLiteral("name"), name}};
}

QJsonObject AuditLog::lockChange(int output, char how)
{
    const QString word = how == 'O' ? QStringLiteral("lock") : how == 'F' ? QStringLiteral("force") : QStringLiteral("unlock");
    return {{QStringLiteral("cmd"), QStringLiteral("lock")}, {QStringLiteral("output"), output + 1}, {QStringLiteral("lock"), word}};
}

QString AuditLog::fileName(const QDate &day)
{
    return QStringLiteral("audit-%1.jsonl").arg(day.toString(DayPattern));
}

QDate AuditLog::dayOf(const QString &fileName)
{
    static const QRegularExpression name(QStringLiteral("^audit-(\\d{4}-\\d{2}-\\d{2})\\.jsonl$"));
    const QRegularExpressionMatch m = name.match(fileName);
    return m.hasMatch() ? QDate::fromString(m.captured(1), DayPattern) : QDate();
}

QString AuditLog::timeText(const QDateTime &time)
{
    // With its offset written out, whatever the zone: a reader elsewhere sees when it was.
    QDateTime t = time;
    t.setOffsetFromUtc(time.offsetFromUtc());
    return t.toString(Qt::ISODateWithMs);
}

void AuditLog::setLimits(const Limits &limits)
{
    bounds = limits;
    prune(QDate::currentDate());
}

// A client that sends refused requests without end would grow today's file without bound, and
// today's is never removed: past the size the log keeps in all, only what was taken is recorded.
bool AuditLog::overBudget(const QDate &today)
{
    if (file.size() < bounds.maxBytes)
        return false;
    if (overBudgetDay != today)
        qCWarning(lcService).noquote() << "today's audit log" << file.fileName() << "passed" << bounds.maxBytes / (1024 * 1024)
                                       << "MiB: refused requests are not recorded until tomorrow; changes still are";
    overBudgetDay = today;
    return true;
}

void AuditLog::record(const QueueClient &client, const QJsonObject &what, bool ok, const QString &error)
{
    const QDateTime now = QDateTime::currentDateTime();
    QJsonObject line{{QStringLiteral("time"), timeText(now)},
                     {QStringLiteral("who"), client.name},
                     {QStringLiteral("address"), addressOf(client)},
                     {QStringLiteral("role"), roleOf(client)},
                     {QStringLiteral("what"), what},
                     {QStringLiteral("ok"), ok}};
    if (!ok)
        line.insert(QStringLiteral("error"), error);
    if (!openFor(now.date()))
        return;
    if (!ok && overBudget(now.date()))
        return;
    // After a record cut short, the next one starts on a line of its own, so both are not lost.
    const QByteArray text = (cutLine ? "\n" : "") + QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    if (file.write(text) != text.size()) {
        noteFailure(file.errorString());
        file.close(); // opened again for the next record: the disk may have room by then
        return;
    }
    if (failing)
        qCInfo(lcService).noquote() << "the audit log is written again:" << file.fileName();
    failing = false;
    cutLine = false;
}

// A file removed under the service (by hand, by a rotation) is made again: records written to
// one no longer there would be lost.
bool AuditLog::openFor(const QDate &day)
{
    const QString path = QDir(dir).absoluteFilePath(fileName(day));
    if (file.isOpen() && file.fileName() == path && QFileInfo::exists(path))
        return true;
    file.close();
    if (day != fileDay)
        prune(day);
    fileDay = day;
    if (!QDir().mkpath(dir)) {
        noteFailure(QStringLiteral("the folder %1 cannot be made").arg(QDir(dir).absolutePath()));
        return false;
    }
    file.setFileName(path);
    // Unbuffered: each record goes to the system as it is written, where a killed process
    // cannot take it back.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        noteFailure(file.errorString());
        return false;
    }
    cutLine = endsMidLine();
    return true;
}

bool AuditLog::endsMidLine() const
{
    QFile written(file.fileName());
    if (written.size() == 0 || !written.open(QIODevice::ReadOnly) || !written.seek(written.size() - 1))
        return false;
    char last = '\n';
    return written.getChar(&last) && last != '\n';
}

// Said once until a record is written again: a full disk must not fill the service's own log.
void AuditLog::noteFailure(const QString &why)
{
    if (failing)
        return;
    failing = true;
    qCWarning(lcService).noquote() << "the audit log cannot be written, changes go on unrecorded:"
                                   << QDir(dir).absoluteFilePath(fileName(fileDay)) << "-" << why;
}

QStringList AuditLog::dayFiles() const
{
    QStringList files;
    const QStringList names = QDir(dir).entryList({QStringLiteral("audit-*.jsonl")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (dayOf(name).isValid())
            files << name; // the date sorts as the name does
    }
    return files;
}

// Days past the limit go first, then the oldest until the rest fits; today's file stays.
void AuditLog::prune(const QDate &today)
{
    const QDate firstKept = today.addDays(1 - qMax(1, bounds.days));
    const QStringList files = dayFiles();
    qint64 total = 0;
    for (const QString &name : qAsConst(files))
        total += QFileInfo(QDir(dir).filePath(name)).size();
    for (const QString &name : qAsConst(files)) {
        const QDate day = dayOf(name);
        if (day >= today)
            break;
        if (day >= firstKept && total <= bounds.maxBytes)
            continue;
        const QString path = QDir(dir).filePath(name);
        const qint64 size = QFileInfo(path).size();
        if (QFile::remove(path))
            total -= size;
        else
            qCWarning(lcService).noquote() << "an old audit log could not be removed:" << path;
    }
}

QJsonArray AuditLog::read(const QDateTime &since, int max) const
{
    const QDate firstDay = since.isValid() ? since.toLocalTime().date().addDays(-1) : QDate();
    const QStringList files = dayFiles();
    QList<QJsonObject> found; // newest first
    for (auto name = files.crbegin(); name != files.crend() && found.size() < max; ++name) {
        // A day's records may carry another offset than today's: a day before since's is read too.
        if (firstDay.isValid() && dayOf(*name) < firstDay)
            break;
        QFile day(QDir(dir).filePath(*name));
        if (!day.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = day.readAll().split('\n');
        for (auto line = lines.crbegin(); line != lines.crend() && found.size() < max; ++line) {
            const QJsonObject entry = QJsonDocument::fromJson(*line).object();
            if (entry.isEmpty())
                continue; // a line cut short by a crash or a full disk
            const QDateTime time = QDateTime::fromString(entry.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
            if (since.isValid() && time < since)
                continue;
            found << entry;
        }
    }
    QJsonArray entries;
    for (auto entry = found.crbegin(); entry != found.crend(); ++entry)
        entries << *entry;
    return entries;
}
