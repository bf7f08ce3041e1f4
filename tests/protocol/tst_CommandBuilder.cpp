/*
 * Checks the byte frames CommandBuilder makes: C5 3A, a length byte counting the group, command
 * and data bytes, then those bytes, then the low byte of the sum of all bytes before it. Rows
 * compare whole frames, written out in hex or built through CommandBuilder::frame from group,
 * command and data, so the checksum need not be worked by hand. Network card texts are checked as
 * Latin-1 bytes, and the splice address frame also for the mask it rewrites through its reference
 * argument.
 */
#include "protocol/CommandBuilder.h"

#include <QtTest>

namespace {

QByteArray hex(const char *spaced)
{
    // Spaces are dropped first so rows can be written as spaced hex.
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// Keys run 0, 1, 2 in the order the inputs are given.
QMap<int, int> tableOf(std::initializer_list<int> inputs)
{
    QMap<int, int> t;
    int k = 0;
    for (int in : inputs)
        t.insert(k++, in);
    return t;
}

} // namespace

class tst_CommandBuilder : public QObject
{
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void texts_data();
    void texts();
    void spliceAddressUpdatesTheMask_data();
    void spliceAddressUpdatesTheMask();
    void everyFrameClosesWithTheSumOfItsBytes();
};

void tst_CommandBuilder::frames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");
    const CommandBuilder b;

    // C5+3A+03+10+00+00 sums to 0x112, so the closing byte is 12.
    QTest::newRow("splice select") << b.spliceSelectFrame() << hex("C5 3A 03 10 00 00 12");
    QTest::newRow("HDMI1") << b.inputSignalFrame(1) << hex("C5 3A 03 10 01 00 13");
    // Input numbers do not map in order to codes: 1 gives 00, 2 gives 03, 3 gives 02, 4 gives 01.
    QTest::newRow("HDMI2 is code 03") << b.inputSignalFrame(2) << hex("C5 3A 03 10 01 03 16");
    QTest::newRow("HDMI3") << b.inputSignalFrame(3) << hex("C5 3A 03 10 01 02 15");
    QTest::newRow("HDMI4 is code 01") << b.inputSignalFrame(4) << hex("C5 3A 03 10 01 01 14");
    QTest::newRow("DP") << b.dpSignalFrame() << hex("C5 3A 03 10 01 05 18");
    // The second count takes the high nibble and the first the low, giving 32; then the second gap
    // (20, 0x14) goes before the first (10, 0x0A).
    QTest::newRow("model 2x3 gaps 10/20") << b.spliceModelFrame(2, 3, 10, 20) << hex("C5 3A 05 10 02 32 14 0A 66");
    QTest::newRow("model column 16 is lost")
        << b.spliceModelFrame(2, 16, 0, 0) << CommandBuilder::frame(0x10, 0x02, hex("02 00 00"));
    QTest::newRow("model gaps keep low 8 bits")
        << b.spliceModelFrame(1, 1, 256, 511) << CommandBuilder::frame(0x10, 0x02, hex("11 FF 00"));
    QTest::newRow("address display open") << b.addressDisplayFrame(true) << hex("C5 3A 03 10 05 01 18");
    QTest::newRow("address display closed") << b.addressDisplayFrame(false) << hex("C5 3A 03 10 05 00 17");
    QTest::newRow("status 81") << b.statusQueryFrame(0x81) << hex("C5 3A 03 10 81 00 93");
    QTest::newRow("status 82") << b.statusQueryFrame(0x82) << hex("C5 3A 03 10 82 00 94");
    QTest::newRow("status 83") << b.statusQueryFrame(0x83) << hex("C5 3A 03 10 83 00 95");
    QTest::newRow("matrix select") << b.matrixSelectFrame() << hex("C5 3A 03 12 00 00 14");
    // Two routes share a byte, the odd key in the high nibble: keys 0 and 1 give 10, keys 2 and 3
    // give 32; sixteen keys fill eight bytes.
    QTest::newRow("route one by one") << b.routeTableFrame(tableOf({0, 1, 2, 3}))
                                      << hex("C5 3A 0A 12 01 10 32 00 00 00 00 00 00 5E");
    QTest::newRow("route all 15, sum wraps")
        << b.routeTableFrame(tableOf({15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15}))
        << hex("C5 3A 0A 12 01 FF FF FF FF FF FF FF FF 14");
    QTest::newRow("route missing keys count as 0")
        << b.routeTableFrame(QMap<int, int>{{15, 4}}) << CommandBuilder::frame(0x12, 0x01, hex("00 00 00 00 00 00 00 40"));
    QTest::newRow("audio 3") << b.audioFrame(3) << hex("C5 3A 03 12 80 03 97");
    // 0x104 keeps only its low byte 04.
    QTest::newRow("audio low 8 bits") << b.audioFrame(0x104) << hex("C5 3A 03 12 80 04 98");
    QTest::newRow("resolution 0") << b.resolutionFrame(0) << hex("C5 3A 03 13 00 00 15");
    QTest::newRow("resolution 4") << b.resolutionFrame(4) << hex("C5 3A 03 13 00 04 19");
}

void tst_CommandBuilder::frames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    // Compared as spaced hex text so a failure prints readable bytes.
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

void tst_CommandBuilder::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    const CommandBuilder b;
    QTest::newRow("query") << b.netCardQueryCommand() << QByteArray("\x48\x57\x43");
    QTest::newRow("reset") << b.netCardResetCommand() << QByteArray("HWR");
    QTest::newRow("set") << b.netCardSetCommand("192.168.1.168.255.255.255.0.192.168.1.1")
                         << QByteArray("HWS192.168.1.168.255.255.255.0.192.168.1.1");
    // The given text follows the prefix as it stands; a %1 in it is not replaced.
    QTest::newRow("set text inserted unchanged") << b.netCardSetCommand("%1 x") << QByteArray("HWS%1 x");
}

void tst_CommandBuilder::texts()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Texts are compared as Latin-1 bytes, the form they go out in.
    QCOMPARE(text.toLatin1(), bytes);
}

void tst_CommandBuilder::spliceAddressUpdatesTheMask_data()
{
    QTest::addColumn<int>("maskBefore");
    QTest::addColumn<bool>("turn");
    QTest::addColumn<int>("physical");
    QTest::addColumn<int>("software");
    QTest::addColumn<int>("maskAfter");
    QTest::addColumn<QByteArray>("expected");

    // Turning 3 on sets bit 2, so the mask becomes 4; the data are the mask high and low bytes,
    // then physical minus one (02) and software minus one (00).
    QTest::newRow("turn 3") << 0 << true << 3 << 1 << 4 << hex("C5 3A 06 10 04 00 04 02 00 1F");
    // Clearing a bit already clear leaves the mask at 4.
    QTest::newRow("clear on a clear bit") << 4 << false << 1 << 2 << 4
                                          << CommandBuilder::frame(0x10, 0x04, hex("00 04 00 01"));
    // Clearing 16 removes bit 15 from 0x8004, leaving 4.
    QTest::newRow("clear a set bit") << 0x8004 << false << 16 << 16 << 4
                                     << CommandBuilder::frame(0x10, 0x04, hex("00 04 0F 0F"));
    // Bit 15 for 16 lands in the high mask byte as 80.
    QTest::newRow("turn 16 goes in the high byte") << 0 << true << 16 << 5 << 0x8000
                                                   << CommandBuilder::frame(0x10, 0x04, hex("80 00 0F 04"));
    // 256 cut to its low byte is 0, and one less is FF.
    QTest::newRow("software cut to 8 bits first") << 0 << true << 1 << 256 << 1
                                                  << CommandBuilder::frame(0x10, 0x04, hex("00 01 00 FF"));
}

void tst_CommandBuilder::spliceAddressUpdatesTheMask()
{
    QFETCH(int, maskBefore);
    QFETCH(bool, turn);
    QFETCH(int, physical);
    QFETCH(int, software);
    int mask = maskBefore;
    // mask is passed by reference and changed by the call, so it is read back below.
    const QByteArray frame = CommandBuilder().spliceAddressFrame(turn, physical, software, mask);
    QTEST(mask, "maskAfter");
    QFETCH(QByteArray, expected);
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

void tst_CommandBuilder::everyFrameClosesWithTheSumOfItsBytes()
{
    // Eight data bytes give 2 lead bytes, a length, a group, a command, the data and a checksum:
    // 14 in all.
    const QByteArray f = CommandBuilder::frame(0x12, 0x01, QByteArray(8, char(0xFF)));
    QCOMPARE(f.size(), 14);
    // The length byte counts group, command and 8 data bytes: 0x0A.
    QCOMPARE(quint8(f.at(2)), quint8(0x0A));
    QCOMPARE(quint8(f.back()), CommandBuilder::checksum(f.left(f.size() - 1)));
}

QTEST_GUILESS_MAIN(tst_CommandBuilder)
#include "tst_CommandBuilder.moc"
