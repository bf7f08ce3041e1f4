// The daily traffic log: every line in the day's file, in the form the console saves; files older
// than the kept days removed when the log starts (by the day in their name); a folder that cannot
// be written reported once and tried again; a day's file that stops at its limit, also when the
// console writes the report back; a linked logs folder whose files are not deleted. The clock is the
// test's, but for the console's, whose lines take the real time.
#include "ScratchDir.h"
#include "panels/CDebugerFrame.h"
#include "panels/ConsoleLine.h"
#include "panels/TrafficLog.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTextEdit>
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
    void theConsolesReportOfAFullLogIsNotLogged();
    void aFailedWriteIsTriedAgainAndItsEndSaid();
    void oldFilesInALinkedFolderAreKept();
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

// The console shows the log's report as a line of its own, and that line comes back to the log:
// it must neither be written nor make another report (which made another line, and so on until
// the stack ran out).
void tst_TrafficLog::theConsolesReportOfAFullLogIsNotLogged()
{
    ScratchDir dir;
    const QString name = logName(QDate::currentDate());
    QVERIFY(dir.write(name, QByteArray()));
    QFile file(dir.filePath(name));
    QVERIFY(file.resize(TrafficLog::MaxDayBytes - 300));

    CDebugerFrame console;
    for (int i = 0; i < 20; ++i)
        console.onDataSending(QStringLiteral("C5 3A 03 12 00 00 14"));
    QVERIFY(QFileInfo(file.fileName()).size() <= TrafficLog::MaxDayBytes);
    QVERIFY(QFileInfo(file.fileName()).size() > TrafficLog::MaxDayBytes - 300); // the lines that fit went in
    const QString shown = console.findChild<QTextEdit *>()->toPlainText();
    QCOMPARE(shown.count(QStringLiteral("is full for today")), 1);
}

// /dev/full takes the open and fails every write, as a full disk does.
void tst_TrafficLog::aFailedWriteIsTriedAgainAndItsEndSaid()
{
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        QSKIP("needs a writable /dev/full");
    ScratchDir dir;
    QVERIFY(QDir(dir.path()).mkdir(TrafficLog::Folder));
    const QString name = logName(Now.date());
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), dir.filePath(name)));
    QDateTime now = Now.addSecs(-3600);
    TrafficLog log(nullptr, [&now] { return now; });
    QSignalSpy problems(&log, &TrafficLog::problem);
    log.append(ConsoleLine::sentText(now, "first"));
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.at(0).at(0).toString().contains(name), qPrintable(problems.at(0).at(0).toString()));

    now = now.addMSecs(TrafficLog::RetryMs - 1); // not yet tried again, and not said again
    log.append(ConsoleLine::sentText(now, "second"));
    QCOMPARE(problems.size(), 1);
    now = now.addMSecs(1); // tried again: still full, and said once only
    log.append(ConsoleLine::sentText(now, "third"));
    QCOMPARE(problems.size(), 1);

    QVERIFY(QFile::remove(dir.filePath(name))); // room again
    now = now.addMSecs(TrafficLog::RetryMs);
    const ConsoleLine back = ConsoleLine::sentText(now, "fourth");
    log.append(back);
    QCOMPARE(problems.size(), 2);
    const QString said = problems.at(1).at(0).toString();
    QVERIFY2(said.contains(name) && said.contains("written again") && said.contains("lines not written meanwhile: 3"),
             qPrintable(said));
    QCOMPARE(QString::fromUtf8(dir.read(name)), back.fileForm() + '\n');
}

// A logs folder that is a link (to a shared or a system folder) is written to but never cleaned:
// its old-dated files are not this program's.
void tst_TrafficLog::oldFilesInALinkedFolderAreKept()
{
    ScratchDir dir;
    const QString old = QStringLiteral("elsewhere/traffic-%1.log").arg(Now.date().addDays(-100).toString("yyyy-MM-dd"));
    QVERIFY(dir.write(old, "someone else's\n"));
    QVERIFY(QFile::link(dir.filePath("elsewhere"), dir.filePath(TrafficLog::Folder)));
    TrafficLog log(nullptr, [] { return Now; });
    QSignalSpy problems(&log, &TrafficLog::problem);
    QVERIFY(QFile::exists(dir.filePath(old)));
    const ConsoleLine line = ConsoleLine::sentText(Now, "HWC");
    log.append(line);
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.at(0).at(0).toString().contains("not removed"), qPrintable(problems.at(0).at(0).toString()));
    QCOMPARE(QString::fromUtf8(dir.read(logName(Now.date()))), line.fileForm() + '\n');
}

QTEST_MAIN(tst_TrafficLog)
#include "tst_TrafficLog.moc"
