// The panel's protocol adapter against matrix-sim over its pseudo-terminal: routes, the splice
// model and the turn mask survive closing and reopening the serial link and come back with
// readStatus, the network card is queried, set and reset, and the link path goes when the
// simulator ends. A TCP client on loopback changes the device behind the adapter's back.
// The adapter is one per process: the cases run in the order declared and build on each other.
#include "ScratchDir.h"
#include "SimProcess.h"
#include "protocol/CommandBuilder.h"
#include "protocol/protocoladapter.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

Q_DECLARE_METATYPE(matrixStatus)

class tst_matrixsim_serial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensTheLinkPath();
    void stateComesBackAfterReopening();
    void queriesSetsAndResetsTheNetworkCard();
    void linkPathGoesWithTheSimulator();

private:
    QString linkPath() const { return dir.filePath("ttyMatrix"); }

    ScratchDir dir;
    QScopedPointer<SimProcess> sim;
    CommandBuilder builder;
};

void tst_matrixsim_serial::initTestCase()
{
    qRegisterMetaType<matrixStatus>();
    QVERIFY(dir.isValid());
    sim.reset(new SimProcess({"--port", "0", "--pty", linkPath()}));
    QVERIFY(sim->waitForListening());
    QVERIFY(sim->waitForOutput(QRegularExpression("serial line at " + QRegularExpression::escape(linkPath()))));
}

void tst_matrixsim_serial::opensTheLinkPath()
{
    const QFileInfo link(linkPath());
    QVERIFY(link.isSymLink());
    QVERIFY(link.symLinkTarget().startsWith("/dev/pts/"));
    protocoladapter &a = protocoladapter::getInstance();
    QVERIFY(a.openSerial(linkPath(), "115200"));
}

void tst_matrixsim_serial::stateComesBackAfterReopening()
{
    protocoladapter &a = protocoladapter::getInstance();
    a.setSpliceModel(2, 5, 7, 9);
    a.spliceAddrTurn(2, 4);
    a.switchToOutputs(3, {"2", "16"});
    // Closing the port discards what the simulator has not read yet.
    QVERIFY(sim->waitForOutput(QRegularExpression("\\[serial\\] route table: outputs 2, 16 now show input 4")));

    // A panel on the network card turns display 6 as well.
    QTcpSocket other;
    other.connectToHost("127.0.0.1", sim->port());
    QVERIFY(other.waitForConnected(5000));
    int mask = a.currentTurnMask();
    other.write(builder.spliceAddressFrame(true, 6, 1, mask));
    QVERIFY(other.waitForBytesWritten(5000));
    QVERIFY(sim->waitForOutput(QRegularExpression("\\[tcp\\] display 6 takes address 1, turned")));

    a.closeSerial();
    QVERIFY(a.currentRouteTable().value(1) == 0 && a.currentRouteTable().value(15) == 0);
    QVERIFY(a.openSerial(linkPath(), "9600"));

    QSignalSpy status(&a, &protocoladapter::onreceive);
    a.readStatus();
    QCOMPARE(status.size(), 1);
    const matrixStatus s = status.first().first().value<matrixStatus>();
    QCOMPARE(s.row, 2);
    QCOMPARE(s.column, 5);
    QCOMPARE(s.rowGap, 7);
    QCOMPARE(s.columnGap, 9);
    QMap<int, int> expected;
    for (int k = 0; k < CommandBuilder::OutputCount; ++k)
        expected.insert(k, (k == 1 || k == 15) ? 3 : 0);
    QCOMPARE(a.currentRouteTable(), expected);
    QCOMPARE(a.currentTurnMask(), (1 << 1) | (1 << 5));
}

void tst_matrixsim_serial::queriesSetsAndResetsTheNetworkCard()
{
    protocoladapter &a = protocoladapter::getInstance();
    QString reply = a.queryNetCard();
    QVERIFY2(reply.startsWith(QStringLiteral("HNW127.0.0.1,%1,255.255.255.0,192.168.1.1,").arg(sim->port())),
             qPrintable(reply));

    a.setNetCard("10.20.30.40", "255.255.0.0", "10.20.0.1");
    QVERIFY(sim->waitForOutput(QRegularExpression("10\\.20\\.30\\.40 is not a loopback address: stored only")));
    reply = a.queryNetCard();
    QVERIFY2(reply.startsWith(QStringLiteral("HNW10.20.30.40,%1,255.255.0.0,10.20.0.1,").arg(sim->port())),
             qPrintable(reply));

    a.resetNetCard();
    // A text ends only when the line goes quiet: the query must not follow on its heels.
    QVERIFY(sim->waitForOutput(QRegularExpression("network card reset to its defaults")));
    reply = a.queryNetCard();
    QVERIFY2(reply.startsWith("HNW192.168.1.168,6800,255.255.255.0,192.168.1.1,"), qPrintable(reply));
    QCOMPARE(reply.split(',').size(), 5);
}

void tst_matrixsim_serial::linkPathGoesWithTheSimulator()
{
    protocoladapter::getInstance().closeSerial();
    QVERIFY(sim->stop());
    QVERIFY(!QFileInfo(linkPath()).isSymLink());
    QVERIFY(!QFileInfo::exists(linkPath()));
}

QTEST_GUILESS_MAIN(tst_matrixsim_serial)
#include "tst_matrixsim_serial.moc"
