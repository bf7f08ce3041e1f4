#pragma once

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QString>

#include <functional>

class ConsoleLine;

// The console's lines, appended to one file a day under logs/ in the working directory
// (logs/traffic-YYYY-MM-DD.log). Files older than the kept days are removed when the log starts,
// unless logs/ is a link to a folder elsewhere, whose files are not this program's to delete.
// A day's file stops growing at MaxDayBytes, so a device that floods cannot fill the disk. A file
// that cannot be written (a full disk) is reported and tried again every RetryMs; when writing
// works again, that is said with the number of lines missing. The program goes on meanwhile.
// Its reports come back to it as console lines: those are never written, so a report about the
// log cannot feed itself.
class TrafficLog : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    static constexpr int KeptDays = 14;
    static constexpr qint64 MaxDayBytes = 64 * 1024 * 1024;
    static constexpr qint64 RetryMs = 60 * 1000;
    static const char *const Folder;

    explicit TrafficLog(QObject *parent = nullptr, Clock clock = &QDateTime::currentDateTime);

    // The file of a day, relative to the working directory.
    static QString fileName(const QDate &day);

public slots:
    void append(const ConsoleLine &line);

signals:
    // Said once each time: the log cannot be written, writes again, a day's file is full, old files
    // were left in a linked folder.
    void problem(QString text);

private:
    void removeOldFiles();
    bool isDue(const ConsoleLine &line);
    bool openFor(const QDate &day);
    void write(const QByteArray &bytes);
    void failed(const QString &error);
    void recovered();
    void report(const QString &text);

    Clock clock;
    QFile file;
    QDate fileDay;
    bool fullReported = false;
    bool reporting = false;   // a report is on its way: the lines it makes are about the log
    bool failing = false;     // a failure was said, and writing has not worked since
    QDateTime retryAt;        // while failing, no write is tried before this
    qint64 missedLines = 0;   // lines not written since the failure
    QString startNotice;      // found before anyone listened; said with the first line
};
