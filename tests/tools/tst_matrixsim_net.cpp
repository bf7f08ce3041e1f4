// The panel's protocol adapter against matrix-sim over TCP on loopback: routes, the splice model
// and the turn mask read back with readStatus, and the network card queried, set and reset. The
// simulator's serial line serves as a second panel that changes the device behind the adapter's
// back, so what readStatus brings in really comes from the device.
// The adapter is one per process: the cases run in the order declared and build on each other.
#include "ScratchDir.h"
#include "SimProcess.h"
#include "protocol/CommandBuilder.h"
#include "protocol/protocoladapter.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

Q_DECLARE_METATYPE(matrixStatus)

namespace {

constexpr int WaitMs = 5000;

QMap<int, int> withEntries(QMap<int, int> table, const QMap<int, int> &entries)
{
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        table[it.key()] = it.value();
    return table;
}

} // namespace

class tst_matrixsim_net : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connects();
    void readStatusBringsBackWhatTheDeviceHolds();
    void queriesTheNetworkCard();
    void loopbackSettingMovesTheCard();
    void settingRightBeforeClosingStillMovesTheCard();
    void otherAddressesAreOnlyStored();
    void cleanupTestCase();

private:
    // Writes frames on the simulator's serial line, as another panel would, and waits until the
    // simulator reports the last of them.
    void sendOnSerialLine(const QByteArray &frames, const QString &lastReport);
    QString cardReplyPrefix(const QString &ip, const QString &mask, const QString &gateway) const;

    ScratchDir dir;
    QScopedPointer<SimProcess> sim;
    CommandBuilder builder;
};

void tst_matrixsim_net::initTestCase()
{
    qRegisterMetaType<matrixStatus>();
    QVERIFY(dir.isValid());
    sim.reset(new SimProcess({"--port", "0", "--pty", dir.filePath("ttySim")}));
    QVERIFY(sim->waitForListening());
}

QString tst_matrixsim_net::cardReplyPrefix(const QString &ip, const QString &mask, const QString &gateway) const
{
    return QStringLiteral("HNW%1,%2,%3,%4,").arg(ip).arg(sim->port()).arg(mask, gateway);
}

void tst_matrixsim_net::sendOnSerialLine(const QByteArray &frames, const QString &lastReport)
{
    QSerialPort line(dir.filePath("ttySim"));
    QVERIFY(line.open(QIODevice::ReadWrite));
    line.write(frames);
    QVERIFY(line.waitForBytesWritten(WaitMs) || line.bytesToWrite() == 0);
    QVERIFY(sim->waitForOutput(QRegularExpression("\\[serial\\] " + lastReport)));
}

void tst_matrixsim_net::connects()
{
    protocoladapter &a = protocoladapter::getInstance();
    QVERIFY(a.connectNet("127.0.0.1", QString::number(sim->port())));
    QVERIFY(sim->waitForOutput(QRegularExpression("\\[tcp\\] client connected")));
}

void tst_matrixsim_net::readStatusBringsBackWhatTheDeviceHolds()
{
    protocoladapter &a = protocoladapter::getInstance();
    a.setSpliceModel(3, 4, 12, 34);
    a.switchToOutputs(2, {"1", "5"});
    a.spliceAddrTurn(3, 1);
    QVERIFY(sim->waitForOutput(QRegularExpression("\\[tcp\\] route table: outputs 1, 5 now show input 3")));
    QVERIFY(sim->waitForOutput(QRegularExpression("\\[tcp\\] display 3 takes address 1, turned")));

    // Another panel on the serial line puts output 16 on input 8 and turns display 5 as well.
    const QMap<int, int> expected = withEntries(a.currentRouteTable(), {{15, 7}});
    int mask = a.currentTurnMask();
    sendOnSerialLine(builder.routeTableFrame(expected) + builder.spliceAddressFrame(true, 5, 2, mask),
                     "display 5 takes address 2, turned");
    QVERIFY(a.currentRouteTable() != expected);

    QSignalSpy status(&a, &protocoladapter::onreceive);
    a.readStatus();
    QCOMPARE(status.size(), 1);
    const matrixStatus s = status.first().first().value<matrixStatus>();
    QCOMPARE(s.row, 3);
    QCOMPARE(s.column, 4);
    QCOMPARE(s.rowGap, 12);
    QCOMPARE(s.columnGap, 34);
    QCOMPARE(a.currentRouteTable(), expected);
    QCOMPARE(a.currentTurnMask(), (1 << 2) | (1 << 4));
}

void tst_matrixsim_net::queriesTheNetworkCard()
{
    const QString reply = protocoladapter::getInstance().queryNetCard();
    QVERIFY2(reply.startsWith(cardReplyPrefix("127.0.0.1", "255.255.255.0", "192.168.1.1")), qPrintable(reply));
    QCOMPARE(reply.split(',').size(), 5);
}

void tst_matrixsim_net::loopbackSettingMovesTheCard()
{
    protocoladapter &a = protocoladapter::getInstance();
    a.setNetCard("127.0.0.2", "255.0.0.0", "127.0.0.1");
    QVERIFY(sim->waitForOutput(QRegularExpression(QStringLiteral("moved: listening on TCP 127\\.0\\.0\\.2:%1").arg(sim->port()))));
    QCOMPARE(a.disconnectNet(), false);

    QTcpSocket old;
    old.connectToHost("127.0.0.1", sim->port());
    QVERIFY(!old.waitForConnected(WaitMs));

    QVERIFY(a.connectNet("127.0.0.2", QString::number(sim->port())));
    const QString reply = a.queryNetCard();
    QVERIFY2(reply.startsWith(cardReplyPrefix("127.0.0.2", "255.0.0.0", "127.0.0.1")), qPrintable(reply));
}

// The connection panel gives up its link as soon as "HWS" is written: the text, which has no end
// mark, must not be lost with the link.
void tst_matrixsim_net::settingRightBeforeClosingStillMovesTheCard()
{
    protocoladapter &a = protocoladapter::getInstance();
    a.setNetCard("127.0.0.3", "255.0.0.0", "127.0.0.1");
    QCOMPARE(a.disconnectNet(), false);
    QVERIFY(sim->waitForOutput(QRegularExpression(QStringLiteral("moved: listening on TCP 127\\.0\\.0\\.3:%1").arg(sim->port()))));
    QVERIFY(a.connectNet("127.0.0.3", QString::number(sim->port())));
}

void tst_matrixsim_net::otherAddressesAreOnlyStored()
{
    protocoladapter &a = protocoladapter::getInstance();
    a.setNetCard("192.168.5.20", "255.255.255.0", "192.168.5.1");
    QVERIFY(sim->waitForOutput(QRegularExpression("192\\.168\\.5\\.20 is not a loopback address: stored only")));
    // Still the same connection.
    QString reply = a.queryNetCard();
    QVERIFY2(reply.startsWith("HNW192.168.5.20,"), qPrintable(reply));

    a.resetNetCard();
    // A text ends only when the line goes quiet: the query must not follow on its heels.
    QVERIFY(sim->waitForOutput(QRegularExpression("network card reset to its defaults")));
    reply = a.queryNetCard();
    QVERIFY2(reply.startsWith("HNW192.168.1.168,6800,255.255.255.0,192.168.1.1,"), qPrintable(reply));
    QVERIFY(a.isNetConnected());
}

void tst_matrixsim_net::cleanupTestCase()
{
    protocoladapter::getInstance().disconnectNet();
    QVERIFY(sim->stop());
}

QTEST_GUILESS_MAIN(tst_matrixsim_net)
#include "tst_matrixsim_net.moc"
