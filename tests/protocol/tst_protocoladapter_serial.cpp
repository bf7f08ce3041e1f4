// The adapter over a serial link to a pseudo-terminal: opening and closing, and the status
// exchange with a device that answers well, badly or not at all. Cases run in the order declared.
#include "DebugLines.h"
#include "AdapterProbe.h"
#include "PtyPair.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "protocol/CommandBuilder.h"
#include "settings/SettingsSnapshot.h"

#include <QtTest>

// Lets matrixStatus travel in a QVariant, so the spies can record onreceive's argument and
// value<matrixStatus>() can read it back.
Q_DECLARE_METATYPE(matrixStatus)

namespace {

// A status reply in the frame layout of the commands, padded or cut to exactly size bytes.
QByteArray statusReply(quint8 code, const QByteArray &data, int size)
{
    // resize cuts the frame or grows it to exactly size bytes, the length the adapter reads for
    // this reply.
    QByteArray r = CommandBuilder::frame(0x10, code, data);
    r.resize(size);
    return r;
}

QByteArray modelReply(const char *bytes6to10)
{
    // The zero byte fills offset 5, so the five given bytes sit at offsets 6 to 10 of the 12-byte
    // reply.
    return statusReply(0x81, QByteArray(1, '\0') + hexBytes(bytes6to10), 12);
}

QByteArray routeReply(const char *bytes5to12)
{
    // Each of the eight bytes holds the inputs of two outputs, low nibble first: 10 32 gives
    // outputs 0 to 3 the inputs 0, 1, 2 and 3.
    return statusReply(0x82, hexBytes(bytes5to12), 14);
}

QByteArray extraReply()
{
    return statusReply(0x83, QByteArray(18, '\x07'), 24);
}

} // namespace

// Every case uses the adapter singleton and the one pty, so a responder, link or route table left
// by a case is where the next one starts.
class tst_protocoladapter_serial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failedOpenChangesNothingButTheLinkType();
    void openSetsTheSerialLink();
    void statusFromAWellBehavedDevice_data();
    void statusFromAWellBehavedDevice();
    void oneByOneAfterStatusSendsTheDeviceTable();
    void repliesOfTheWrongSizeChangeNothing_data();
    void repliesOfTheWrongSizeChangeNothing();
    void silentDeviceCostsOneWaitPerQuery();
    void writesFollowTheMostRecentOpen();
    void closeClearsTheRouteTable();

private:
    // Makes the pty answer each status query with the given reply; an empty reply leaves the query
    // unanswered.
    void answer(const QByteArray &model, const QByteArray &route, const QByteArray &extra);
    ScratchDir dir;
    PtyPair pty;
};

void tst_protocoladapter_serial::initTestCase()
{
    qRegisterMetaType<matrixStatus>();
    // The adapter's debug lines, which some cases expect, are off unless asked for.
    showDebugLines();
    QVERIFY(dir.isValid());
    QVERIFY(pty.isValid());
    QCOMPARE(settingsSnapshot().id, 1);
}

void tst_protocoladapter_serial::answer(const QByteArray &model, const QByteArray &route, const QByteArray &extra)
{
    // The replies are copied into the responder, which outlives this call. Byte 4 of a query names
    // what it asks: in C5 3A 03 10 81 00 93 it is 81. Shorter chunks and other codes get no
    // answer.
    pty.setResponder([=](const QByteArray &chunk) {
        if (chunk.size() < 5)
            return QByteArray();
        switch (quint8(chunk.at(4))) {
        case 0x81: return model;
        case 0x82: return route;
        case 0x83: return extra;
        default: return QByteArray();
        }
    });
}

void tst_protocoladapter_serial::failedOpenChangesNothingButTheLinkType()
{
    protocoladapter &a = protocoladapter::getInstance();
    // A path inside the scratch directory that cannot exist, so the open fails with the system's
    // no-such-file error.
    QVERIFY(!a.openSerial(dir.filePath("no-such-port"), "9600"));
    QVERIFY2(a.linkErrorString().contains("No such file"), qPrintable(a.linkErrorString()));
    QVERIFY(!a.isConnected());
    QVERIFY(!a.isSerialConnected());
    QCOMPARE(a.currentLinkType(), 0);
}

void tst_protocoladapter_serial::openSetsTheSerialLink()
{
    protocoladapter &a = protocoladapter::getInstance();
    QVERIFY(a.openSerial(pty.slaveName(), "115200"));
    QVERIFY(a.isConnected());
    QVERIFY(a.isSerialConnected());
    QVERIFY(!a.isNetConnected());
    QCOMPARE(a.currentLinkType(), 0);

    a.sendCommand("HWC");
    QVERIFY(pty.waitForBytes(3));
    QCOMPARE(pty.received(), QByteArray("HWC"));
}

void tst_protocoladapter_serial::statusFromAWellBehavedDevice_data()
{
    QTest::addColumn<QByteArray>("modelBytes"); // offsets 6 to 10
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("rowGap");
    QTest::addColumn<int>("columnGap");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("maskBits");

    // Read across each row: the first byte's low nibble is the row and its high nibble the column,
    // the next two bytes the column gap and row gap, the last two the mask, high byte first: 00 05
    // is 5, 01 FF is 511.
    QTest::newRow("2x3, gaps 10/20, mask 5") << hexBytes("32 14 0A 00 05") << 2 << 3 << 10 << 20 << 5
                                             << "0000000000000101";
    QTest::newRow("model 9F, gap C8, mask 0080") << hexBytes("9F C8 00 00 80") << 15 << 9 << 0 << 200 << 128
                                                 << "0000000010000000";
    QTest::newRow("mask 01FF") << hexBytes("11 00 FF 01 FF") << 1 << 1 << 255 << 0 << 511 << "0000000111111111";
}

void tst_protocoladapter_serial::statusFromAWellBehavedDevice()
{
    QFETCH(QByteArray, modelBytes);
    QFETCH(QString, maskBits);
    // In the route reply, byte A7 puts input 7 on output 12 and input 10 on output 13, as the
    // table below expects.
    answer(statusReply(0x81, QByteArray(1, '\0') + modelBytes, 12), routeReply("10 32 00 00 00 00 A7 00"), extraReply());
    pty.clear();
    protocoladapter &a = protocoladapter::getInstance();
    QSignalSpy status(&a, &protocoladapter::onreceive);
    AdapterProbe probe;

    // The adapter logs the mask as sixteen binary digits after a fixed prefix, quoted or not;
    // ignoreMessage also fails the case if that line never comes.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^12345: +\"?" + maskBits + "\"?$"));
    // Three queries go out in turn, each reply read before the next query, as the echoes and pty
    // bytes below show in order.
    a.readStatus();

    QCOMPARE(status.size(), 1);
    const matrixStatus s = status.first().first().value<matrixStatus>();
    QTEST(s.row, "row");
    QTEST(s.column, "column");
    QTEST(s.rowGap, "rowGap");
    QTEST(s.columnGap, "columnGap");
    QTEST(a.currentTurnMask(), "mask");

    QMap<int, int> table;
    const int inputs[16] = {0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 7, 10, 0, 0};
    for (int k = 0; k < 16; ++k)
        table.insert(k, inputs[k]);
    QCOMPARE(a.currentRouteTable(), table);
    // Set only when the route reply came whole; the wrong-size cases expect it false.
    QVERIFY(a.lastRouteReplyRead());

    QCOMPARE(probe.echoes(), (QStringList{"C5 3A 03 10 81 00 93", "C5 3A 03 10 82 00 94", "C5 3A 03 10 83 00 95"}));
    QCOMPARE(pty.received().toHex(' '), hexBytes("C5 3A 03 10 81 00 93 C5 3A 03 10 82 00 94 C5 3A 03 10 83 00 95").toHex(' '));
}

void tst_protocoladapter_serial::oneByOneAfterStatusSendsTheDeviceTable()
{
    // The table frame sent below carries the same eight bytes as this route reply.
    answer(modelReply("32 14 0A 00 05"), routeReply("10 32 00 00 00 00 00 00"), extraReply());
    protocoladapter &a = protocoladapter::getInstance();
    a.readStatus();
    pty.setResponder(nullptr);
    pty.clear();
    a.switchOneByOne(); // spliceMode is still set from start-up: the matrix-select frame goes first
    const QByteArray expected = hexBytes("C5 3A 03 12 00 00 14 C5 3A 0A 12 01 10 32 00 00 00 00 00 00 5E");
    QVERIFY(pty.waitForBytes(expected.size()));
    QCOMPARE(pty.received().toHex(' '), expected.toHex(' '));
}

void tst_protocoladapter_serial::repliesOfTheWrongSizeChangeNothing_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<QByteArray>("route");
    QTest::addColumn<QByteArray>("extra");

    const QByteArray goodModel = modelReply("FF FF FF FF FF");
    QTest::newRow("one byte short") << goodModel.left(11) << routeReply("FF FF FF FF FF FF FF FF").left(13)
                                    << extraReply().left(23);
    QTest::newRow("garbage") << QByteArray("\x01\x02\x03garbage!", 11) << QByteArray(3, '\xEE')
                             << QByteArray(40, '\x55');
    // The surplus of a long model reply is read as the route reply, which then has the wrong size.
    QTest::newRow("too long") << goodModel + QByteArray(3, '\x11') << QByteArray() << QByteArray();
}

void tst_protocoladapter_serial::repliesOfTheWrongSizeChangeNothing()
{
    QFETCH(QByteArray, model);
    QFETCH(QByteArray, route);
    QFETCH(QByteArray, extra);
    protocoladapter &a = protocoladapter::getInstance();
    const int maskBefore = a.currentTurnMask();
    const QMap<int, int> tableBefore = a.currentRouteTable();
    answer(model, route, extra);
    pty.clear();
    QSignalSpy status(&a, &protocoladapter::onreceive);

    a.readStatus();

    // Only a too-long model reply is whole at the front, so it alone emits status and may change
    // the mask; its surplus spoils the route reply.
    const bool tooLong = model.size() > 12;
    QCOMPARE(status.size(), tooLong ? 1 : 0);
    if (!tooLong)
        QCOMPARE(a.currentTurnMask(), maskBefore);
    QCOMPARE(a.currentRouteTable(), tableBefore);
    QVERIFY(!a.lastRouteReplyRead());
    // Every query still goes out, each after the previous one's wait.
    QCOMPARE(pty.received().size(), 21);
    pty.setResponder(nullptr);
    // Gives late and surplus bytes time to arrive before they are drained.
    QTest::qWait(250);
    a.readStatus(); // drains what a misbehaving reply left on the line
}

void tst_protocoladapter_serial::silentDeviceCostsOneWaitPerQuery()
{
    protocoladapter &a = protocoladapter::getInstance();
    pty.setResponder(nullptr);
    pty.clear();
    const int maskBefore = a.currentTurnMask();
    QSignalSpy status(&a, &protocoladapter::onreceive);
    const qint64 ms = blockedMs([&] { a.readStatus(); });
    QCOMPARE(status.size(), 0);
    QCOMPARE(a.currentTurnMask(), maskBefore);
    QCOMPARE(pty.received().size(), 21);
    // Each of the three queries waits SerialReadWaitMs for a reply that never comes; the 30 ms
    // below three waits is the slack allowed.
    QVERIFY2(ms >= 3 * protocoladapter::SerialReadWaitMs - 30, qPrintable(QString::number(ms)));
}

void tst_protocoladapter_serial::writesFollowTheMostRecentOpen()
{
    protocoladapter &a = protocoladapter::getInstance();
    TcpPeer peer;
    QVERIFY(a.connectNet("127.0.0.1", QString::number(peer.port())));
    QVERIFY(a.isSerialConnected());
    pty.clear();
    a.sendCommand("NET");
    QVERIFY(peer.waitForBytes(3));
    QCOMPARE(peer.received(), QByteArray("NET"));
    // Writes go to the network peer alone; the pty gets nothing.
    QCOMPARE(pty.received(), QByteArray());

    // Replies are read from the serial link while it is open, whichever link writes.
    pty.setResponder(nullptr);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("断开成功"));
    // disconnectNet is expected to return false here, as when no link was ever open, and to log
    // its debug line.
    QCOMPARE(a.disconnectNet(), false);
    QVERIFY(a.isSerialConnected());
    // The 1 set by the network open outlives the close, as the start-up cases also check.
    QCOMPARE(a.currentLinkType(), 1);
    // Closing the network link leaves the serial link working: commands go to it again.
    AdapterProbe probe;
    a.sendCommand("X");
    QCOMPARE(probe.echoes(), QStringList{"X"});
    QVERIFY(pty.waitForBytes(1));
    QCOMPARE(pty.received(), QByteArray("X"));

    a.closeSerial();
    QVERIFY(a.openSerial(pty.slaveName(), "9600"));
    QVERIFY(a.isConnected());
    QCOMPARE(a.currentLinkType(), 0);
}

void tst_protocoladapter_serial::closeClearsTheRouteTable()
{
    protocoladapter &a = protocoladapter::getInstance();
    // These route bytes put input k on output k for each of the 16 outputs, so output 15 holds 15
    // before the close.
    answer(modelReply("32 14 0A 00 05"), routeReply("10 32 54 76 98 BA DC FE"), extraReply());
    a.readStatus();
    QCOMPARE(a.currentRouteTable().value(15), 15);
    // closeSerial is expected to return false; the checks below show the link closed.
    QCOMPARE(a.closeSerial(), false);
    QVERIFY(!a.isConnected());
    QVERIFY(!a.isSerialConnected());
    const QMap<int, int> table = a.currentRouteTable();
    QCOMPARE(table.size(), 16);
    for (int input : table)
        QCOMPARE(input, 0);
}

QTEST_GUILESS_MAIN(tst_protocoladapter_serial)
#include "tst_protocoladapter_serial.moc"
