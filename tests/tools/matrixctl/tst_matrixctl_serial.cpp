// matrixctl as a process over a serial link to a pseudo-terminal: the status exchange that follows
// the opening of the link, as in the panel, a silent or misbehaving device, and a port that cannot
// be opened. Every case runs matrixctl afresh on a line of its own.
#include "CtlProcess.h"
#include "PtyPair.h"
#include "ScratchDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Runs the matrixctl program over a pseudo-terminal pair whose far side plays a scripted device,
// and checks the exact bytes the program writes, what it prints and its exit status. Each case
// builds its own PtyPair and may give it a responder from a ScriptedDevice; with no responder the
// device never answers. run puts --serial and the pair's slave name in front of the command. Every
// serial run writes the status queries first, so each expected byte stream begins with
// statusQueries().
class tst_matrixctl_serial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openingReadsTheDevicesStatus_data();
    void openingReadsTheDevicesStatus();
    void statusReportsTheOpeningExchange();
    void laterStatusAsksAgain();
    void silentDeviceFailsStatus();
    void silentDeviceStillTakesCommands();
    void wrongSizedReplyFailsStatus_data();
    void wrongSizedReplyFailsStatus();
    void missingPortExitsOne();

private:
    // Runs matrixctl with --serial and the slave side's name in front of the command, in the
    // shared scratch directory; the caller reads the pair's received bytes afterwards, so the pair
    // must outlive the run.
    CtlResult run(PtyPair &pty, const QStringList &command);
    // Working directory of every run, checked once in initTestCase.
    ScratchDir dir;
};

void tst_matrixctl_serial::initTestCase()
{
    QVERIFY(dir.isValid());
}

CtlResult tst_matrixctl_serial::run(PtyPair &pty, const QStringList &command)
{
    return runMatrixctl(QStringList{"--serial", pty.slaveName()} + command, dir.path());
}

void tst_matrixctl_serial::openingReadsTheDevicesStatus_data()
{
    QTest::addColumn<QStringList>("command");
    // The bytes each command must write after the status queries.
    QTest::addColumn<QByteArray>("afterStatus");

    // The device's table puts output k on input k; route 2 3 changes output 3 only.
    QTest::newRow("route") << QStringList{"--baud", "115200", "route", "2", "3"}
                           << bytes("C5 3A 03 12 00 00 14 C5 3A 0A 12 01 10 31 54 76 98 BA DC FE 53");
    // The device's mask 5 (addresses 1 and 3) gains address 2.
    QTest::newRow("turn") << QStringList{"turn", "2", "1"} << bytes("C5 3A 06 10 04 00 07 01 00 21");
    // A plain text needs no table from the device, yet the status queries still go out before it.
    QTest::newRow("send") << QStringList{"send", "HWR"} << QByteArray("HWR");
}

// Whatever the command, the expected stream is the status queries followed by the row's bytes,
// compared as spaced hex strings.
void tst_matrixctl_serial::openingReadsTheDevicesStatus()
{
    QFETCH(QStringList, command);
    QFETCH(QByteArray, afterStatus);
    PtyPair pty;
    QVERIFY(pty.isValid());
    pty.setResponder(ScriptedDevice().responder());
    const CtlResult r = run(pty, command);
    // The device answered the status read, so no note or error may appear.
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    const QByteArray expected = statusQueries() + afterStatus;
    QVERIFY(pty.waitForBytes(expected.size()));
    QCOMPARE(pty.received().toHex(' '), expected.toHex(' '));
}

void tst_matrixctl_serial::statusReportsTheOpeningExchange()
{
    PtyPair pty;
    ScriptedDevice device;
    // This device's own wall and route replies; the JSON fields checked below are what matrixctl
    // made of them.
    device.wall = wallReply("24 05 06 00 01");
    device.routes = routeReply("21 00 00 00 00 00 00 00");
    pty.setResponder(device.responder());
    const CtlResult r = run(pty, {"status", "--json"});
    QCOMPARE(r.exitCode, 0);
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(o.value("rows").toInt(), 4);
    QCOMPARE(o.value("columns").toInt(), 2);
    QCOMPARE(o.value("rowGap").toInt(), 6);
    QCOMPARE(o.value("columnGap").toInt(), 5);
    QCOMPARE(o.value("turned").toArray(), QJsonArray{1});
    QCOMPARE(o.value("routes").toArray().at(0).toObject().value("input").toInt(), 2);
    QCOMPARE(o.value("routes").toArray().at(1).toObject().value("input").toInt(), 3);
    // One exchange, not two.
    QCOMPARE(pty.received().toHex(' '), statusQueries().toHex(' '));
}

void tst_matrixctl_serial::laterStatusAsksAgain()
{
    PtyPair pty;
    pty.setResponder(ScriptedDevice().responder());
    const CtlResult r = run(pty, {"audio", "3", "--", "status"});
    QCOMPARE(r.exitCode, 0);
    // The status printed comes from the default ScriptedDevice: 2 rows and 3 columns.
    QVERIFY(r.out.startsWith("rows: 2\ncolumns: 3\n"));
    // Queries at the opening, the audio frame, then the queries again: a status command after
    // another command reads the device anew rather than reusing the opening reply.
    const QByteArray expected = statusQueries() + bytes("C5 3A 03 12 80 03 97") + statusQueries();
    QVERIFY(pty.waitForBytes(expected.size()));
    QCOMPARE(pty.received().toHex(' '), expected.toHex(' '));
}

void tst_matrixctl_serial::silentDeviceFailsStatus()
{
    PtyPair pty;
    // No responder, so the device never replies.
    const CtlResult r = run(pty, {"status"});
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QString("matrixctl: status: no usable reply from the device to the wall and route queries\n"));
    QCOMPARE(pty.received().toHex(' '), statusQueries().toHex(' '));
}

// An unanswered status leaves the start-up table: a route is refused (exit status 3, nothing but
// the queries sent) unless the run is told to assume it, and then the note says what that means.
void tst_matrixctl_serial::silentDeviceStillTakesCommands()
{
    PtyPair refusing;
    const CtlResult refused = run(refusing, {"route", "1", "2"});
    QCOMPARE(refused.exitCode, 3);
    // route 1 2 names only output 2, so the message lists the other 15 outputs that would take the
    // start-up input 1.
    QVERIFY2(refused.err.contains("this would also set outputs 1, 3-16 to input 1"), qPrintable(refused.err));
    // Allows 200 ms for any byte beyond the queries; none may arrive, because the route was
    // refused before sending.
    QVERIFY(!refusing.waitForBytes(statusQueries().size() + 1, 200));
    QCOMPARE(refusing.received().toHex(' '), statusQueries().toHex(' '));

    PtyPair pty;
    const CtlResult r = run(pty, {"--assume-routes", "route", "1", "2"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.startsWith("matrixctl: note: the device's route table was not read"), qPrintable(r.err));
    // With --assume-routes the route frame carries the start-up table with output 2 set to input
    // 1, so every output ends on input 1.
    const QByteArray expected = statusQueries() + bytes("C5 3A 03 12 00 00 14 C5 3A 0A 12 01 00 00 00 00 00 00 00 00 1C");
    QVERIFY(pty.waitForBytes(expected.size()));
    QCOMPARE(pty.received().toHex(' '), expected.toHex(' '));
}

void tst_matrixctl_serial::wrongSizedReplyFailsStatus_data()
{
    QTest::addColumn<QByteArray>("wall");
    QTest::addColumn<QByteArray>("routes");
    QTest::addColumn<QString>("missing");
    const ScriptedDevice good;
    // The default replies are cut to 11 and 10 bytes, one query at a time; the message must name
    // the query whose reply was short.
    QTest::newRow("wall short") << good.wall.left(11) << good.routes << "wall query";
    QTest::newRow("routes short") << good.wall << good.routes.left(10) << "route query";
}

void tst_matrixctl_serial::wrongSizedReplyFailsStatus()
{
    QFETCH(QByteArray, wall);
    QFETCH(QByteArray, routes);
    QFETCH(QString, missing);
    PtyPair pty;
    ScriptedDevice device;
    device.wall = wall;
    device.routes = routes;
    pty.setResponder(device.responder());
    const CtlResult r = run(pty, {"status"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, "matrixctl: status: no usable reply from the device to the " + missing + "\n");
}

void tst_matrixctl_serial::missingPortExitsOne()
{
    // A path in the scratch directory that nothing creates, so opening it fails with the system's
    // no-such-file error.
    const QString port = dir.filePath("ttyNone");
    const CtlResult r = runMatrixctl({"--serial", port, "route", "1", "2"}, dir.path());
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, "matrixctl: cannot open serial port " + port + ": No such file or directory\n");
}

QTEST_GUILESS_MAIN(tst_matrixctl_serial)
#include "tst_matrixctl_serial.moc"
