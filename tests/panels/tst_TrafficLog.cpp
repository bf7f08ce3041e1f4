// The daily traffic log: every line in the day's file, in the form the console saves; files older
// than the kept days removed when the log starts (by the day in their name); a folder that cannot
// be written reported once; a day's file that stops at its limit. The clock is the test's.
#include "ScratchDir.h"
#include "panels/ConsoleLine.h"
#include "panels/TrafficLog.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QDateTime Now(QDate(2026, 12, 13), QTime(23, 59, 59, 900));

QString logName(const QDate &day)
{
    return QStringLiteral("logs/traffic-%1.log").arg(day.toString("yyyy-MM-dd"));
}

} // namespace

class tst_TrafficLog : public QObject
{
    Q_OBJECT

private slots:
    void everyLineGoesToItsDaysFile();
    void oldFilesAreRemovedAtStart_data();
    void oldFilesAreRemovedAtStart();
    void anUnwritableFolderIsReportedOnce();
    void aFullDayFileTakesNoMore();
};

void tst_TrafficLog::everyLineGoesToItsDaysFile()
{
    ScratchDir dir;
    QDateTime now = Now;
    TrafficLog log(nullptr, [&now] { return now; });
    QSignalSpy problems(&log, &TrafficLog::problem);
    const QList<ConsoleLine> today = {
        ConsoleLine::sentText(now, "HWC"),
        ConsoleLine::received(now, "HNW1,2,3,4,5"),
        ConsoleLine::notSent(now, "C5 3A 03 12 00 00 14", "no link is open"),
        ConsoleLine::notice(now, "Network 127.0.0.1:6800: link lost: reset"),
    };
    for (const ConsoleLine &line : today)
        log.append(line);
    now = Now.addMSecs(200); // past midnight
    const ConsoleLine tomorrow = ConsoleLine::sentBytes(now, QByteArray::fromHex("C53A"));
    log.append(tomorrow);

    QStringList expected;
    for (const ConsoleLine &line : today)
        expected << line.fileForm();
    QCOMPARE(QString::fromUtf8(dir.read(logName(Now.date()))), expected.join('\n') + '\n');
    QCOMPARE(QString::fromUtf8(dir.read(logName(now.date()))), tomorrow.fileForm() + '\n');
    QCOMPARE(TrafficLog::fileName(Now.date()), logName(Now.date()));
    QCOMPARE(problems.size(), 0);

    // A later run appends to the same day's file.
    TrafficLog again(nullptr, [&now] { return now; });
    again.append(tomorrow);
    QCOMPARE(QString::fromUtf8(dir.read(logName(now.date()))), (tomorrow.fileForm() + '\n').repeated(2));
}

void tst_TrafficLog::oldFilesAreRemovedAtStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("kept");
    const QDate today = Now.date();
    QTest::newRow("today") << logName(today) << true;
    QTest::newRow("13 days ago") << logName(today.addDays(-(TrafficLog::KeptDays - 1))) << true;
    QTest::newRow("14 days ago") << logName(today.addDays(-TrafficLog::KeptDays)) << false;
    QTest::newRow("a year ago") << logName(today.addDays(-365)) << false;
    QTest::newRow("tomorrow (clock set back)") << logName(today.addDays(1)) << true;
    QTest::newRow("not a date") << "logs/traffic-notadate.log" << true;
    QTest::newRow("another file") << "logs/2020-01-01.log" << true;
    QTest::newRow("old name with more") << "logs/traffic-2020-01-01.log.bak" << true;
}

void tst_TrafficLog::oldFilesAreRemovedAtStart()
{
    QFETCH(QString, name);
    QFETCH(bool, kept);
    ScratchDir dir;
    QVERIFY(dir.write(name, "line\n"));
    // The file's own date does not count, only the day in its name.
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(Now.addYears(-3), QFileDevice::FileModificationTime));
    file.close();

    TrafficLog log(nullptr, [] { return Now; });
    QCOMPARE(QFile::exists(dir.filePath(name)), kept);
}

// "logs" is a file here, so the folder can never be made, whoever runs the test.
void tst_TrafficLog::anUnwritableFolderIsReportedOnce()
{
    ScratchDir dir;
    QVERIFY(dir.write("logs", "not a folder"));
    QDateTime now = Now;
    TrafficLog log(nullptr, [&now] { return now; });
    QSignalSpy problems(&log, &TrafficLog::problem);
    for (int i = 0; i < 5; ++i)
        log.append(ConsoleLine::sentText(now, "HWC"));
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.at(0).at(0).toString().contains(logName(Now.date())), qPrintable(problems.at(0).at(0).toString()));
    QCOMPARE(dir.read("logs"), QByteArray("not a folder"));
}

void tst_TrafficLog::aFullDayFileTakesNoMore()
{
    ScratchDir dir;
    const ConsoleLine line = ConsoleLine::sentText(Now, "HWC");
    const qint64 lineSize = line.fileForm().toUtf8().size() + 1;
    QVERIFY(dir.write(logName(Now.date()), QByteArray()));
    QFile file(dir.filePath(logName(Now.date())));
    QVERIFY(file.resize(TrafficLog::MaxDayBytes - lineSize)); // room for exactly one more line

    TrafficLog log(nullptr, [] { return Now; });
    QSignalSpy problems(&log, &TrafficLog::problem);
    for (int i = 0; i < 3; ++i)
        log.append(line);
    QCOMPARE(QFileInfo(file.fileName()).size(), TrafficLog::MaxDayBytes);
    QCOMPARE(problems.size(), 1);
}

QTEST_MAIN(tst_TrafficLog)
#include "tst_TrafficLog.moc"
