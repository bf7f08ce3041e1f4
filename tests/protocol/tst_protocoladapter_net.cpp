// The adapter over a TCP link to a loopback peer: what each operation puts on the wire, what it
// echoes, how it is paced, and the link-state table. Cases run in the order declared.
#include "DebugLines.h"
#include "AdapterProbe.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "protocol/CommandBuilder.h"
#include "settings/SettingsSnapshot.h"

#include <QtTest>

#include <functional>

// Lets a data row hold an operation to run as a column value.
Q_DECLARE_METATYPE(std::function<void()>)

class tst_protocoladapter_net : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedConnectClearsTheLink();
    void connectSetsTheNetLink();
    void textFollowsTheMatrixIdRules_data();
    void textFollowsTheMatrixIdRules();
    void rawBytesAreSentExactly_data();
    void rawBytesAreSentExactly();
    void operationsSendTheirFramesWithPauses_data();
    void operationsSendTheirFramesWithPauses();
    void spliceAddressKeepsTheTurnMask();
    void netCardQueryReadsUpToTheFirstZeroByte_data();
    void netCardQueryReadsUpToTheFirstZeroByte();
    void disconnectClosesTheLink();
    void failedConnectAlsoStopsAnOpenLink();

private:
    ScratchDir dir;
    // One peer serves every case; the cases depend on their declared order, since
    // connectSetsTheNetLink opens the link the later ones write to.
    TcpPeer peer;
};

void tst_protocoladapter_net::initTestCase()
{
    // The adapter's debug lines, which some cases expect, are off unless asked for.
    showDebugLines();
    QVERIFY(dir.isValid());
    // 1 is the matrix ID every case expects on entry; cases that change it set it back.
    QCOMPARE(protocoladapter::getInstance().matrixId(), 1);
}

void tst_protocoladapter_net::failedConnectClearsTheLink()
{
    protocoladapter &a = protocoladapter::getInstance();
    // ignoreMessage makes the refused connect's debug line expected: if that line is not logged,
    // the case fails.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("refused", QRegularExpression::CaseInsensitiveOption));
    QCOMPARE(a.connectNet("127.0.0.1", QString::number(TcpPeer::closedPort())), false);
    QVERIFY(!a.isConnected());
    QVERIFY(!a.isNetConnected());
    // The link type stays 1 after a failed connect, the same value connectSetsTheNetLink expects
    // when the link is up.
    QCOMPARE(a.currentLinkType(), 1);
    QVERIFY2(a.linkErrorString().contains("refused", Qt::CaseInsensitive), qPrintable(a.linkErrorString()));
}

void tst_protocoladapter_net::connectSetsTheNetLink()
{
    protocoladapter &a = protocoladapter::getInstance();
    QVERIFY(a.connectNet("127.0.0.1", QString::number(peer.port())));
    QVERIFY(a.isConnected());
    QVERIFY(a.isNetConnected());
    QVERIFY(!a.isSerialConnected());
    QCOMPARE(a.currentLinkType(), 1);
    QVERIFY(a.isNetLinkUp());
    // Waiting for the accept means the later cases' waitForBytes have a client connected to read
    // from.
    QTRY_VERIFY(peer.hasClient());
}

void tst_protocoladapter_net::textFollowsTheMatrixIdRules_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");

    // With ID 0 every capital "D" is removed; for any ID a single leading '0' is removed, but only
    // the first. "0D1V2." at ID 0 loses both and becomes "1V2.", and a lower-case "d" is left
    // alone.
    QTest::newRow("id 0 drops capital D") << 0 << "5D3V4." << "53V4.";
    QTest::newRow("id 1 keeps it") << 1 << "5D3V4." << "5D3V4.";
    QTest::newRow("leading zero, id 1") << 1 << "0D1V2." << "D1V2.";
    QTest::newRow("leading zero and D, id 0") << 0 << "0D1V2." << "1V2.";
    QTest::newRow("lower-case d stays") << 0 << "d1D" << "d1";
    QTest::newRow("only the first zero goes") << 1 << "00X" << "0X";
    QTest::newRow("no terminator added") << 12 << "HWC" << "HWC";
}

void tst_protocoladapter_net::textFollowsTheMatrixIdRules()
{
    QFETCH(int, id);
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    protocoladapter::getInstance().setMatrixId(id);
    peer.clear();
    AdapterProbe probe;

    protocoladapter::getInstance().sendCommand(typed);
    // After the expected bytes arrive, the short wait lets any extra bytes arrive too, so the
    // comparison below catches them.
    QVERIFY(peer.waitForBytes(sent.size()));
    QTest::qWait(30);
    QCOMPARE(peer.received(), sent.toLatin1());
    QCOMPARE(probe.echoes(), QStringList{sent});
    // Restored because the adapter is shared and the next rows and cases assume ID 1.
    protocoladapter::getInstance().setMatrixId(1);
}

void tst_protocoladapter_net::rawBytesAreSentExactly_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("sent");

    QTest::newRow("frame with high bytes and zeros") << 1 << hexBytes("C5 3A 03 12 00 00 14")
                                                     << hexBytes("C5 3A 03 12 00 00 14");
    // The rules work on bytes: a leading 0x30 ('0') goes, and at ID 0 every 0x44 ('D') goes; high
    // bytes and zero bytes pass through.
    QTest::newRow("leading '0' byte goes") << 1 << QByteArray("0\xff\x00\x80", 4) << QByteArray("\xff\x00\x80", 3);
    QTest::newRow("id 0 drops 'D' bytes") << 0 << QByteArray("\x44\xC5\x44\x01", 4) << QByteArray("\xC5\x01", 2);
}

void tst_protocoladapter_net::rawBytesAreSentExactly()
{
    QFETCH(int, id);
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, sent);
    protocoladapter::getInstance().setMatrixId(id);
    peer.clear();
    AdapterProbe probe;

    protocoladapter::getInstance().sendBytes(typed);
    QVERIFY(peer.waitForBytes(sent.size()));
    QTest::qWait(30);
    QCOMPARE(peer.received().toHex(' '), sent.toHex(' '));
    // The echo carries each byte as one character, so its hex form is exactly the bytes sent.
    QCOMPARE(probe.echoes().size(), 1);
    QCOMPARE(probe.echoes().first().toLatin1(), sent);
    protocoladapter::getInstance().setMatrixId(1);
}

void tst_protocoladapter_net::operationsSendTheirFramesWithPauses_data()
{
    QTest::addColumn<std::function<void()>>("operation");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("minimumMs");
    protocoladapter &a = protocoladapter::getInstance();
    const QByteArray spliceSelect = hexBytes("C5 3A 03 10 00 00 12");

    // The minimum time is one 100 ms pause for each frame: single-frame operations block at least
    // 100 ms, and two-frame ones (splice select first) at least 200. The net card texts have no
    // pause.
    QTest::newRow("resolution") << std::function<void()>([&a] { a.setResolution(3); })
                                << hexBytes("C5 3A 03 13 00 03 18") << 100;
    QTest::newRow("HDMI2") << std::function<void()>([&a] { a.setInputSignal(2); })
                           << spliceSelect + hexBytes("C5 3A 03 10 01 03 16") << 200;
    QTest::newRow("DP") << std::function<void()>([&a] { a.selectDpSignal(); })
                        << spliceSelect + hexBytes("C5 3A 03 10 01 05 18") << 200;
    QTest::newRow("model") << std::function<void()>([&a] { a.setSpliceModel(2, 3, 10, 20); })
                           << spliceSelect + hexBytes("C5 3A 05 10 02 32 14 0A 66") << 200;
    QTest::newRow("address open") << std::function<void()>([&a] { a.setSpliceAddressOpen(true); })
                                  << hexBytes("C5 3A 03 10 05 01 18") << 100;
    QTest::newRow("address close") << std::function<void()>([&a] { a.setSpliceAddressOpen(false); })
                                   << hexBytes("C5 3A 03 10 05 00 17") << 100;
    QTest::newRow("audio") << std::function<void()>([&a] { a.switchAudio(2); })
                           << hexBytes("C5 3A 03 12 80 02 96") << 100;
    QTest::newRow("net card set") << std::function<void()>([&a] { a.setNetCard("192.168.1.168", "255.255.255.0", "192.168.1.1"); })
                                  << QByteArray("HWS192.168.1.168.255.255.255.0.192.168.1.1") << 0;
    QTest::newRow("net card reset") << std::function<void()>([&a] { a.resetNetCard(); }) << QByteArray("HWR") << 0;
}

void tst_protocoladapter_net::operationsSendTheirFramesWithPauses()
{
    QFETCH(std::function<void()>, operation);
    QFETCH(QByteArray, expected);
    QFETCH(int, minimumMs);
    peer.clear();
    AdapterProbe probe;

    // blockedMs times how long the operation holds the caller, which is where the pauses happen.
    const qint64 ms = blockedMs(operation);
    QVERIFY(peer.waitForBytes(expected.size()));
    QTest::qWait(30);
    QCOMPARE(peer.received().toHex(' '), expected.toHex(' '));
    QVERIFY2(ms >= minimumMs, qPrintable(QString::number(ms)));

    // A frame is echoed as spaced hex, a text as itself.
    const QStringList echoes = probe.echoes();
    QVERIFY(!echoes.isEmpty());
    // Text commands all begin with "HW" and are echoed as typed; frames are echoed as toHexString
    // of the bytes.
    if (expected.startsWith("HW"))
        QCOMPARE(echoes, QStringList{QString::fromLatin1(expected)});
    else
        QCOMPARE(echoes.join(' '), protocoladapter::toHexString(expected));

    // Consecutive frames of one operation arrive at least one pause apart.
    const QList<StreamPeer::Chunk> chunks = peer.chunks();
    for (int i = 1; i < chunks.size(); ++i) {
        // Chunk times are in nanoseconds, so dividing by 10^6 gives ms. The 90 ms bound leaves 10
        // ms of slack under the 100 ms pause.
        const qint64 gapMs = (chunks[i].atNs - chunks[i - 1].atNs) / 1000000;
        QVERIFY2(gapMs >= 90, qPrintable(QString::number(gapMs)));
    }
}

void tst_protocoladapter_net::spliceAddressKeepsTheTurnMask()
{
    protocoladapter &a = protocoladapter::getInstance();
    // No turn bits are set on entry.
    QCOMPARE(a.currentTurnMask(), 0);
    peer.clear();
    a.spliceAddrTurn(3, 1);
    // Position 3 sets bit 2 (1 << (3 - 1) = 4); position 16 then adds bit 15, giving 0x8004, and
    // spliceAddrDone(3, 5) clears bit 2 again.
    QCOMPARE(a.currentTurnMask(), 4);
    a.spliceAddrTurn(16, 2);
    QCOMPARE(a.currentTurnMask(), 0x8004);
    a.spliceAddrDone(3, 5);
    QCOMPARE(a.currentTurnMask(), 0x8000);
    // Each frame carries the mask high byte first, then both arguments less one: (16, 2) sends 80
    // 04 0F 01, and (3, 5) sends 80 00 02 04.
    const QByteArray expected = hexBytes("C5 3A 06 10 04 00 04 02 00 1F")
                                + CommandBuilder::frame(0x10, 0x04, hexBytes("80 04 0F 01"))
                                + CommandBuilder::frame(0x10, 0x04, hexBytes("80 00 02 04"));
    QVERIFY(peer.waitForBytes(expected.size()));
    QCOMPARE(peer.received().toHex(' '), expected.toHex(' '));
    // Address operations leave the matrix-select rule alone.
    QVERIFY(a.isSpliceMode());
}

void tst_protocoladapter_net::netCardQueryReadsUpToTheFirstZeroByte_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("text");

    const QByteArray fields("HNW192.168.1.168,6800,255.255.255.0,192.168.1.1,00-11-22-33-44-55");
    // The reply is read up to its first zero byte and never past 79 bytes: padding is dropped, a
    // zero at the start gives an empty text, and 100 bytes are cut to 79.
    QTest::newRow("padded to 79 bytes") << fields + QByteArray(79 - fields.size(), '\0') << QString(fields);
    QTest::newRow("no zero byte") << fields << QString(fields);
    QTest::newRow("zero first") << QByteArray("\0HNW", 4) << QString();
    QTest::newRow("longer than 79 is cut") << QByteArray(100, 'x') << QString(79, 'x');
}

void tst_protocoladapter_net::netCardQueryReadsUpToTheFirstZeroByte()
{
    QFETCH(QByteArray, reply);
    peer.clear();
    // The peer answers only a chunk that is exactly "HWC", so any other bytes sent with the query
    // would go unanswered.
    peer.setResponder([reply](const QByteArray &chunk) { return chunk == "HWC" ? reply : QByteArray(); });
    AdapterProbe probe;

    // QTEST compares the result with the row's "text" column.
    QTEST(protocoladapter::getInstance().queryNetCard(), "text");
    QCOMPARE(peer.received(), QByteArray("HWC"));
    QCOMPARE(probe.echoes(), QStringList{"HWC"});
    // The responder is cleared so later cases meet a silent peer.
    peer.setResponder(nullptr);
}

void tst_protocoladapter_net::disconnectClosesTheLink()
{
    protocoladapter &a = protocoladapter::getInstance();
    // The disconnect logs this debug line, and the case fails if it is not logged.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("断开成功"));
    QCOMPARE(a.disconnectNet(), false);
    QVERIFY(!a.isConnected());
    QVERIFY(!a.isNetConnected());
    QVERIFY(!a.isNetLinkUp());
    QCOMPARE(a.currentLinkType(), 1);
    peer.clear();
    AdapterProbe probe;
    // No echo after the disconnect means the frame was not written.
    a.setResolution(0);
    QVERIFY(probe.echoes().isEmpty());
}

void tst_protocoladapter_net::failedConnectAlsoStopsAnOpenLink()
{
    protocoladapter &a = protocoladapter::getInstance();
    QVERIFY(a.connectNet("127.0.0.1", QString::number(peer.port())));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("refused", QRegularExpression::CaseInsensitiveOption));
    // A refused connect while a link is open leaves no net link at all; the earlier connection
    // does not survive it.
    QCOMPARE(a.connectNet("127.0.0.1", QString::number(TcpPeer::closedPort())), false);
    QVERIFY(!a.isConnected());
    QVERIFY(!a.isNetConnected());
}

QTEST_GUILESS_MAIN(tst_protocoladapter_net)
#include "tst_protocoladapter_net.moc"
