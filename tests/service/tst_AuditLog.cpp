// The audit log's file: one JSON object a line with who, what and whether it was taken, in a
// file of the local day; reading back since a time and within a count; the days and the size
// kept; a folder that cannot be written said once, without stopping anything. In a scratch folder,
// in a time zone with an offset, so that the offset shows.
#include "FullDisk.h"
#include "ScratchDir.h"
#include "service/AuditLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

#include <ctime>

Q_DECLARE_METATYPE(QList<int>)

namespace {

QList<QJsonObject> linesOf(const QString &path)
{
    QFile file(path);
    QList<QJsonObject> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    }
    return lines;
}

QString todaysFile()
{
    return QDir(QString::fromLatin1(AuditLog::Folder)).filePath(AuditLog::fileName(QDate::currentDate()));
}

QJsonObject route(int output, int input)
{
    return {{QStringLiteral("cmd"), QStringLiteral("route")},
            {QStringLiteral("table"), QJsonObject{{QString::number(output), input}}}};
}

// A record as the log writes it, at a given time, for the files a case lays out itself.
QByteArray recordAt(const QDateTime &time, int output)
{
    const QJsonObject r{{QStringLiteral("time"), AuditLog::timeText(time)}, {QStringLiteral("who"), QStringLiteral("control local")},
                        {QStringLiteral("address"), QStringLiteral("local")}, {QStringLiteral("role"), QStringLiteral("engineer")},
                        {QStringLiteral("what"), route(output, 1)}, {QStringLiteral("ok"), true}};
    return QJsonDocument(r).toJson(QJsonDocument::Compact) + '\n';
}

// Counts the service's warnings that carry a text, while it lives.
class WarningCount
{
public:
    explicit WarningCount(const QString &text)
    {
        watched = text;
        count = 0;
        previous = qInstallMessageHandler(&WarningCount::handle);
    }
    ~WarningCount() { qInstallMessageHandler(previous); }
    int seen() const { return count; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtWarningMsg && message.contains(watched))
            ++count;
        if (previous)
            previous(type, context, message);
    }
    static inline QString watched;
    static inline int count = 0;
    static inline QtMessageHandler previous = nullptr;
};

} // namespace

class tst_AuditLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aRecordSaysWhoWhatAndWhetherItWasTaken_data();
    void aRecordSaysWhoWhatAndWhetherItWasTaken();
    void readingTakesTheNewestSinceATime_data();
    void readingTakesTheNewestSinceATime();
    void oldDaysGoButTodayStays_data();
    void oldDaysGoButTodayStays();
    void anUnwritableFolderIsSaidOnceAndChangesGoOn();
    void refusalsStopAtTheSizeButChangesDoNot();
    void aFullDiskCutsNoRecordInHalf();
    void aFileRemovedUnderItIsMadeAgain();
};

// Berlin in December is an hour from UTC: a time written without its offset would show.
void tst_AuditLog::initTestCase()
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void tst_AuditLog::aRecordSaysWhoWhatAndWhetherItWasTaken_data()
{
    QTest::addColumn<quint64>("session");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("recordedRole");

    QTest::newRow("a control client, taken") << quint64(3) << "control 127.0.0.1:50412" << "engineer" << true << ""
                                             << "127.0.0.1:50412" << "engineer";
    QTest::newRow("the local socket") << quint64(4) << "control local" << "engineer" << true << "" << "local" << "engineer";
    QTest::newRow("a Videohub client, refused") << quint64(5) << "videohub 127.0.0.2:6100" << "operator" << false
                                                << "locked by another client" << "127.0.0.2:6100" << "operator";
    QTest::newRow("the panel's own operator") << quint64(0) << "panel" << "" << true << "" << "" << "panel";
    QTest::newRow("the panel, not taken") << quint64(0) << "panel" << "" << false << "no link is open" << "" << "panel";
}

void tst_AuditLog::aRecordSaysWhoWhatAndWhetherItWasTaken()
{
    QFETCH(quint64, session);
    QFETCH(QString, name);
    QFETCH(QString, role);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    ScratchDir dir;
    QVERIFY(dir.isValid());
    AuditLog log;
    const QDateTime before = QDateTime::currentDateTime();
    log.record({session, name, role}, route(5, 2), ok, error);

    // On disk as record() returns, whoever reads the file.
    const QList<QJsonObject> lines = linesOf(dir.filePath(todaysFile()));
    QCOMPARE(lines.size(), 1);
    const QJsonObject r = lines.first();
    const QString time = r.value("time").toString();
    QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\+01:00$").match(time).hasMatch(), qPrintable(time));
    const QDateTime when = QDateTime::fromString(time, Qt::ISODateWithMs);
    QVERIFY(when >= before.addMSecs(-1) && when <= QDateTime::currentDateTime());
    QCOMPARE(r.value("who").toString(), name);
    QTEST(r.value("address").toString(), "address");
    QTEST(r.value("role").toString(), "recordedRole");
    QCOMPARE(r.value("what").toObject(), route(5, 2));
    QCOMPARE(r.value("ok").toBool(), ok);
    QCOMPARE(r.contains("error"), !ok);
    QCOMPARE(r.value("error").toString(), error);
    // And read back as written.
    QCOMPARE(log.read(), QJsonArray{r});
}

void tst_AuditLog::readingTakesTheNewestSinceATime_data()
{
    QTest::addColumn<int>("sinceIndex"); // the record (of the five laid out) whose time to read from; -1: none
    QTest::addColumn<int>("max");
    QTest::addColumn<QList<int>>("outputs"); // those of the records read, in order

    using L = QList<int>;
    QTest::newRow("everything, oldest first, across days") << -1 << AuditLog::MaxRead << L{1, 2, 3, 4, 5};
    QTest::newRow("since a time of today") << 3 << AuditLog::MaxRead << L{4, 5};
    QTest::newRow("since a time of yesterday") << 1 << AuditLog::MaxRead << L{2, 3, 4, 5};
    QTest::newRow("the newest within the count") << -1 << 2 << L{4, 5};
    QTest::newRow("since a time, within the count") << 0 << 3 << L{3, 4, 5};
}

// Two records yesterday, three today, and a line a crash cut short, which is passed over.
void tst_AuditLog::readingTakesTheNewestSinceATime()
{
    QFETCH(int, sinceIndex);
    QFETCH(int, max);
    ScratchDir dir;
    QVERIFY(dir.isValid());
    const QDate today = QDate::currentDate();
    const QList<QDateTime> times{QDateTime(today.addDays(-1), QTime(9, 0)), QDateTime(today.addDays(-1), QTime(23, 59, 59, 999)),
                                 QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(0, 0, 0, 1)), QDateTime(today, QTime(0, 1))};
    const QString folder = QString::fromLatin1(AuditLog::Folder) + QLatin1Char('/');
    QVERIFY(dir.write(folder + AuditLog::fileName(today.addDays(-1)), recordAt(times[0], 1) + recordAt(times[1], 2)));
    QVERIFY(dir.write(folder + AuditLog::fileName(today),
                      recordAt(times[2], 3) + recordAt(times[3], 4) + recordAt(times[4], 5) + "{\"time\":\"20"));

    const AuditLog log;
    const QJsonArray read = log.read(sinceIndex < 0 ? QDateTime() : times.at(sinceIndex), max);
    QList<int> outputs;
    for (const QJsonValue &r : read)
        outputs << r.toObject().value("what").toObject().value("table").toObject().keys().first().toInt();
    QTEST(outputs, "outputs");
}

void tst_AuditLog::oldDaysGoButTodayStays_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QList<int>>("ages");  // of the files laid out, in days
    QTest::addColumn<QList<int>>("sizes"); // of each, in bytes
    QTest::addColumn<bool>("byRecord");    // applied as a record opens the day, not as the log starts
    QTest::addColumn<QList<int>>("kept");  // the ages left

    using L = QList<int>;
    QTest::newRow("days past the limit") << 3 << 1000 << L{0, 1, 2, 3, 40} << L{10, 10, 10, 10, 10} << false << L{0, 1, 2};
    QTest::newRow("the oldest until the rest fits") << 90 << 25 << L{0, 1, 2, 3} << L{10, 10, 10, 10} << false << L{0, 1};
    QTest::newRow("today's alone over the size") << 90 << 5 << L{0, 1, 2} << L{100, 1, 1} << false << L{0};
    QTest::newRow("one day kept: today's") << 1 << 1000 << L{0, 1} << L{10, 10} << false << L{0};
    QTest::newRow("the same as a record opens the day") << 3 << 25 << L{0, 1, 2, 5} << L{10, 10, 10, 1} << true << L{0, 1};
}

void tst_AuditLog::oldDaysGoButTodayStays()
{
    QFETCH(int, days);
    QFETCH(int, maxBytes);
    QFETCH(QList<int>, ages);
    QFETCH(QList<int>, sizes);
    QFETCH(bool, byRecord);
    ScratchDir dir;
    QVERIFY(dir.isValid());
    const QDate today = QDate::currentDate();
    const QString folder = QString::fromLatin1(AuditLog::Folder) + QLatin1Char('/');
    for (int k = 0; k < ages.size(); ++k)
        QVERIFY(dir.write(folder + AuditLog::fileName(today.addDays(-ages.at(k))), QByteArray(sizes.at(k), 'x')));
    QVERIFY(dir.write(folder + QStringLiteral("notes.txt"), QByteArray(5000, 'n'))); // not the log's

    if (byRecord) {
        AuditLog log(QString::fromLatin1(AuditLog::Folder), {days, maxBytes});
        log.record({1, QStringLiteral("control local"), {}}, route(1, 1), true);
    } else {
        AuditLog log;
        log.setLimits({days, maxBytes});
    }

    QList<int> kept;
    for (const QString &name : QDir(dir.filePath(folder)).entryList({"audit-*.jsonl"}, QDir::Files, QDir::Name | QDir::Reversed))
        kept << int(AuditLog::dayOf(name).daysTo(today));
    QTEST(kept, "kept");
    QVERIFY(QFile::exists(dir.filePath(folder + QStringLiteral("notes.txt"))));
}

// "logs" taken by a file: no folder can be made there, whoever runs this (root too).
void tst_AuditLog::anUnwritableFolderIsSaidOnceAndChangesGoOn()
{
    ScratchDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(dir.write(QString::fromLatin1(AuditLog::Folder), "not a folder"));
    WarningCount warnings(QStringLiteral("the audit log cannot be written"));
    AuditLog log;
    for (int k = 1; k <= 3; ++k)
        log.record({1, QStringLiteral("control local"), {}}, route(k, 1), true);
    QCOMPARE(warnings.seen(), 1);

    // Once it can be written, records go on there (and a later failure is said again).
    QVERIFY(QFile::remove(dir.filePath(QString::fromLatin1(AuditLog::Folder))));
    log.record({1, QStringLiteral("control local"), {}}, route(4, 1), true);
    const QList<QJsonObject> lines = linesOf(dir.filePath(todaysFile()));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().value("what").toObject(), route(4, 1));
}

// Refused requests sent without end stop being recorded once today's file is past the size (said
// once); what the device took is still recorded.
void tst_AuditLog::refusalsStopAtTheSizeButChangesDoNot()
{
    ScratchDir dir;
    QVERIFY(dir.isValid());
    AuditLog::Limits limits;
    limits.maxBytes = 4096;
    AuditLog log(QString::fromLatin1(AuditLog::Folder), limits);
    WarningCount warnings(QStringLiteral("refused requests are not recorded until tomorrow"));
    for (int k = 0; k < 200; ++k)
        log.record({1, QStringLiteral("control 192.0.2.9:4000"), QStringLiteral("operator")}, route(1, 2), false, QStringLiteral("locked"));
    const qint64 size = QFileInfo(dir.filePath(todaysFile())).size();
    QVERIFY2(size >= limits.maxBytes && size < limits.maxBytes + 1024, qPrintable(QString::number(size)));
    QCOMPARE(warnings.seen(), 1);
    log.record({1, QStringLiteral("control 192.0.2.9:4000"), QStringLiteral("operator")}, route(3, 4), true);
    const QList<QJsonObject> lines = linesOf(dir.filePath(todaysFile()));
    QCOMPARE(lines.last().value("what").toObject(), route(3, 4));
    QVERIFY(lines.last().value("ok").toBool());
}

// The records the disk took whole stay readable, one cut short is passed over, and the first one
// once there is room again is whole: nothing glued to a cut one. The file's last page has room
// for a few records, so enough are made to run past it.
void tst_AuditLog::aFullDiskCutsNoRecordInHalf()
{
    constexpr int Made = 60; // some 12 KiB, past any page left over
    FullDisk disk;
    QVERIFY(disk.isValid());
    WarningCount warnings(QStringLiteral("the audit log cannot be written"));
    AuditLog log;
    log.record({1, QStringLiteral("control local"), {}}, route(1, 1), true);
    QVERIFY(disk.fill());
    for (int k = 2; k <= Made; ++k)
        log.record({1, QStringLiteral("control local"), {}}, route(k, 1), true);
    QCOMPARE(warnings.seen(), 1);
    disk.makeRoom();
    log.record({1, QStringLiteral("control local"), {}}, route(Made + 1, 1), true);

    QList<int> outputs;
    for (const QJsonValue &r : log.read())
        outputs << r.toObject().value("what").toObject().value("table").toObject().keys().first().toInt();
    QVERIFY2(outputs.size() >= 2 && outputs.size() <= Made, qPrintable(QString::number(outputs.size())));
    QCOMPARE(outputs.last(), Made + 1);
    for (int k = 0; k + 1 < outputs.size(); ++k)
        QCOMPARE(outputs.at(k), k + 1);
}

// Removed by hand or by a rotation while the service runs: the next record is not written into
// a file that no longer is.
void tst_AuditLog::aFileRemovedUnderItIsMadeAgain()
{
    ScratchDir dir;
    QVERIFY(dir.isValid());
    AuditLog log;
    log.record({1, QStringLiteral("control local"), {}}, route(1, 1), true);
    QVERIFY(QFile::remove(dir.filePath(todaysFile())));
    log.record({1, QStringLiteral("control local"), {}}, route(2, 1), true);
    const QList<QJsonObject> lines = linesOf(dir.filePath(todaysFile()));
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().value("what").toObject(), route(2, 1));
}

QTEST_GUILESS_MAIN(tst_AuditLog)
#include "tst_AuditLog.moc"
