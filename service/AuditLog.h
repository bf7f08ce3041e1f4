#pragma once

#include "CommandQueue.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Who changed what on the device or in the state, one JSON object a line in
// logs/audit-YYYY-MM-DD.jsonl (the local date) under the given folder (a relative one in the
// working folder). Each record is handed to the system before record() returns, so a client
// answered after it finds it there even when the process is killed next. Old days go as a day's
// file is opened and whenever the limits are applied, the current day's never; a folder that
// cannot be written costs a warning, once, and never a change.
class AuditLog
{
public:
    static constexpr int DefaultDays = 90;
    static constexpr int DefaultMaxMb = 100;
    // The most records one read answers (the newest of them).
    static constexpr int MaxRead = 1000;
    static const char *const Folder;

    struct Limits
    {
        int days = DefaultDays;                               // today and the days before it kept
        qint64 maxBytes = qint64(DefaultMaxMb) * 1024 * 1024; // all the files; today's is never removed for it
    };

    explicit AuditLog(const QString &folder = QString::fromLatin1(Folder));
    // The limits apply from the first record on (which opens the day).
    AuditLog(const QString &folder, const Limits &limits);

    // Applies the limits and removes at once what they no longer keep.
    void setLimits(const Limits &limits);
    Limits limits() const { return bounds; }

    // what: the command and its arguments ({"cmd": …, …}); error says why when not ok.
    void record(const QueueClient &client, const QJsonObject &what, bool ok, const QString &error = QString());
    // The records at or after since (all when it is invalid), oldest first, at most max.
    QJsonArray read(const QDateTime &since = QDateTime(), int max = MaxRead) const;

    // Changes made outside the control protocol, in its words (ports from 0 here, from 1 in the
    // record): a port's name; an output's lock, 'O' (lock), 'U' (unlock) or 'F' (force open).
    static QJsonObject labelChange(bool input, int port, const QString &name);
    static QJsonObject lockChange(int output, char how);

    // "audit-2026-12-13.jsonl"; the date of such a name (invalid for any other).
    static QString fileName(const QDate &day);
    static QDate dayOf(const QString &fileName);
    // "2026-12-13T21:04:05.123+01:00"
    static QString timeText(const QDateTime &time);

private:
    bool openFor(const QDate &day);
    bool endsMidLine() const;
    void prune(const QDate &today);
    void noteFailure(const QString &why);
    bool overBudget(const QDate &today);
    QStringList dayFiles() const; // oldest first

    QString dir;
    Limits bounds;
    QFile file;
    QDate fileDay;
    bool failing = false;
    bool cutLine = false; // the file ends in a record a failed write cut short
    QDate overBudgetDay;  // the day whose file passed the size, said once
};
