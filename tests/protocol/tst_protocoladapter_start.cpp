// The adapter's start-up state, and what the first commands after it send. The cases run in the
// order declared, each building on the state the one before left.
#include "AdapterProbe.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "protocol/CommandBuilder.h"
#include "settings/SettingsSnapshot.h"

#include <QtTest>

// The cases share the adapter singleton and one TCP peer: from
// firstOneByOneSelectsTheMatrixAndPauses on, every command reaches the peer over the network link
// opened there.
class tst_protocoladapter_start : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void startsUnlinkedWithDefaultState();
    void commandsWithoutALinkSendAndEchoNothing();
    void disconnectWithoutEverConnectingReportsClosed();
    void firstOneByOneSelectsTheMatrixAndPauses();
    void secondOneByOneSendsTheTableAlone();
    void spliceSettingMakesTheNextSwitchSelectTheMatrix();

private:
    ScratchDir dir; // the snapshot is built from an empty working directory: matrix ID 1
    TcpPeer peer;
};

void tst_protocoladapter_start::initTestCase()
{
    QVERIFY(dir.isValid());
    QCOMPARE(settingsSnapshot().id, 1);
}

void tst_protocoladapter_start::startsUnlinkedWithDefaultState()
{
    protocoladapter &a = protocoladapter::getInstance();
    // getInstance hands back the same object on every call.
    QCOMPARE(&protocoladapter::getInstance(), &a);
    QVERIFY(!a.isConnected());
    QVERIFY(!a.isNetConnected());
    QVERIFY(!a.isSerialConnected());
    QCOMPARE(a.currentLinkType(), 0);
    QCOMPARE(a.currentTurnMask(), 0);
    QVERIFY(a.isSpliceMode());
    const QMap<int, int> table = a.currentRouteTable();
    // Sixteen outputs, keyed 0 to 15, all on input 0.
    QCOMPARE(table.keys(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    for (int input : table)
        QCOMPARE(input, 0);
}

void tst_protocoladapter_start::commandsWithoutALinkSendAndEchoNothing()
{
    protocoladapter &a = protocoladapter::getInstance();
    AdapterProbe probe;
    a.sendCommand("HWC");
    a.sendBytes("\xC5\x3A");
    a.switchToOutputs(1, {"1"});
    a.switchOneByOne();
    a.setNetCard("1.2.3.4", "255.0.0.0", "1.2.3.1");
    // Without a link the query returns an empty string.
    QCOMPARE(a.queryNetCard(), QString());
    a.resetNetCard();
    a.setResolution(1);
    a.setInputSignal(2);
    a.selectDpSignal();
    a.setSpliceModel(1, 1, 0, 0);
    a.setSpliceAddressOpen(true);
    a.spliceAddrDone(1, 1);
    a.spliceAddrTurn(2, 2);
    a.switchAudio(1);
    a.readStatus();
    // No call reached the probe, so none wrote or echoed anything.
    QVERIFY(probe.echoes().isEmpty());
    // Nothing ran, so nothing changed.
    QCOMPARE(a.currentTurnMask(), 0);
    QCOMPARE(a.currentRouteTable().value(0), 0);
    QVERIFY(a.isSpliceMode());
}

void tst_protocoladapter_start::disconnectWithoutEverConnectingReportsClosed()
{
    protocoladapter &a = protocoladapter::getInstance();
    QCOMPARE(a.disconnectNet(), false);
    QVERIFY(!a.isConnected());
    QCOMPARE(a.currentLinkType(), 0); // disconnecting leaves the link type alone
}

void tst_protocoladapter_start::firstOneByOneSelectsTheMatrixAndPauses()
{
    protocoladapter &a = protocoladapter::getInstance();
    // Every command from here on goes to the peer.
    QVERIFY(a.connectNet("127.0.0.1", QString::number(peer.port())));
    AdapterProbe probe;

    // blockedMs times how long the call keeps the caller waiting, so the pauses happen inside
    // switchOneByOne.
    const qint64 ms = blockedMs([&] { a.switchOneByOne(); });
    const QByteArray select = hexBytes("C5 3A 03 12 00 00 14");
    const QByteArray table = hexBytes("C5 3A 0A 12 01 10 32 00 00 00 00 00 00 5E");
    QVERIFY(peer.waitForBytes(select.size() + table.size()));
    QCOMPARE(peer.received().toHex(' '), (select + table).toHex(' '));
    QCOMPARE(probe.echoes(), (QStringList{"C5 3A 03 12 00 00 14", "C5 3A 0A 12 01 10 32 00 00 00 00 00 00 5E"}));
    QVERIFY2(ms >= 200, qPrintable(QString::number(ms))); // 100 ms after each of the two frames

    const QList<StreamPeer::Chunk> chunks = peer.chunks();
    // The select frame comes as a chunk of its own, at least 90 ms before the last chunk, so the
    // pause lies between the two frames on the wire.
    QCOMPARE(chunks.first().bytes, select);
    QVERIFY(chunks.size() >= 2);
    const qint64 gapMs = (chunks.last().atNs - chunks.first().atNs) / 1000000;
    QVERIFY2(gapMs >= 90, qPrintable(QString::number(gapMs)));
    // The first one-by-one switch clears splice mode, so the next sends no select frame.
    QVERIFY(!a.isSpliceMode());
}

void tst_protocoladapter_start::secondOneByOneSendsTheTableAlone()
{
    protocoladapter &a = protocoladapter::getInstance();
    peer.clear();
    AdapterProbe probe;
    const qint64 ms = blockedMs([&] { a.switchOneByOne(); });
    QVERIFY(peer.waitForBytes(14));
    // Waits for any bytes beyond the table, so the exact comparison would catch a select frame
    // sent after it.
    QTest::qWait(50);
    QCOMPARE(peer.received(), hexBytes("C5 3A 0A 12 01 10 32 00 00 00 00 00 00 5E"));
    QCOMPARE(probe.echoes().size(), 1);
    QVERIFY(ms >= 100);
}

void tst_protocoladapter_start::spliceSettingMakesTheNextSwitchSelectTheMatrix()
{
    protocoladapter &a = protocoladapter::getInstance();
    // Setting a splice model turns splice mode back on.
    a.setSpliceModel(2, 3, 10, 20);
    QVERIFY(a.isSpliceMode());
    peer.clear();

    // Outputs 1 and 3 go to input 2; 17 and x name no output.
    const qint64 ms = blockedMs([&] { a.switchToOutputs(2, {"1", "3", "17", "x"}); });
    // Output names are 1-based text and keys 0-based: "1" sets key 0 and "3" key 2 to input 2,
    // while keys 1 and 3 keep the 1 and 3 they held before.
    QMap<int, int> expected{{0, 2}, {1, 1}, {2, 2}, {3, 3}};
    for (int k = 4; k < 16; ++k)
        expected.insert(k, 0);
    QCOMPARE(a.currentRouteTable(), expected);
    const QByteArray route = CommandBuilder().routeTableFrame(expected);
    // 7 bytes of matrix select, then the 14-byte route frame.
    QVERIFY(peer.waitForBytes(7 + 14));
    QCOMPARE(peer.received().toHex(' '), (hexBytes("C5 3A 03 12 00 00 14") + route).toHex(' '));
    QVERIFY(ms >= 100);

    peer.clear();
    // Output 16 is key 15, already on input 0, so the table is unchanged; no select frame comes
    // first this time.
    a.switchToOutputs(0, {"16"});
    expected[15] = 0;
    QVERIFY(peer.waitForBytes(14));
    QTest::qWait(50);
    QCOMPARE(peer.received(), CommandBuilder().routeTableFrame(expected));
}

QTEST_GUILESS_MAIN(tst_protocoladapter_start)
#include "tst_protocoladapter_start.moc"
