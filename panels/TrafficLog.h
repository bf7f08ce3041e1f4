#pragma once

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QString>

#include <functional>

class ConsoleLine;

// The console's lines, appended to one file a day under logs/ in the working directory
// (logs/traffic-YYYY-MM-DD.log). Files older than the kept days are removed when the log starts.
// A day's file stops growing at MaxDayBytes, so a device that floods cannot fill the disk; a
// folder that cannot be written is reported once and the program goes on without the file.
class TrafficLog : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    static constexpr int KeptDays = 14;
    static constexpr qint64 MaxDayBytes = 64 * 1024 * 1024;
    static const char *const Folder;

    explicit TrafficLog(QObject *parent = nullptr, Clock clock = &QDateTime::currentDateTime);

    // The file of a day, relative to the working directory.
    static QString fileName(const QDate &day);

public slots:
    void append(const ConsoleLine &line);

signals:
    // Said once: the log cannot be written, or a day's file is full.
    void problem(QString text);

private:
    void removeOldFiles();
    bool openFor(const QDate &day);
    void write(const QByteArray &bytes);
    void report(const QString &text);

    Clock clock;
    QFile file;
    QDate fileDay;
    bool fullReported = false;
};
