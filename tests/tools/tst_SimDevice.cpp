// The simulated switcher's state machine: every frame the panel's command builder makes sets the
// state it names, the status replies carry that state back in the layout the panel decodes, the
// network card texts, and what the device rejects.
#include "FrameReader.h"
#include "SimDevice.h"
#include "protocol/CommandBuilder.h"

#include <QtTest>

#include <functional>

// Registering these types lets QTest data columns hold them. The function type is spelled out in
// full because the Edit alias is only declared further down.
Q_DECLARE_METATYPE(SwitcherState)
Q_DECLARE_METATYPE(std::function<void(SwitcherState &)>)

bool operator==(const SwitcherState &a, const SwitcherState &b)
{
    // QCOMPARE on two SwitcherStates relies on this field-by-field equality. A field left out here
    // is never compared, so a frame that changed only that field would still pass.
    return a.routes == b.routes && a.rows == b.rows && a.columns == b.columns && a.rowGap == b.rowGap
        && a.columnGap == b.columnGap && a.turnMask == b.turnMask && a.addressDisplay == b.addressDisplay
        && a.inputSignal == b.inputSignal && a.audio == b.audio && a.resolution == b.resolution
        && a.lastGroup == b.lastGroup;
}

// QTest calls toString to print both sides of a failed SwitcherState comparison. It frees the
// string with delete[], which is why a qstrdup copy is returned. lastGroup prints as the word
// splice or matrix.
char *toString(const SwitcherState &s)
{
    QStringList routes;
    for (const int input : s.routes)
        routes << QString::number(input);
    const QString text =
        QStringLiteral("routes [%1] model %2x%3 gaps %4/%5 mask %6 display %7 signal %8 audio %9 res %10 group %11")
            .arg(routes.join(' '))
            .arg(s.rows)
            .arg(s.columns)
            .arg(s.rowGap)
            .arg(s.columnGap)
            .arg(s.turnMask)
            .arg(s.addressDisplay)
            .arg(s.inputSignal)
            .arg(s.audio)
            .arg(s.resolution)
            .arg(s.lastGroup == SwitcherState::Group::Splice ? "splice" : "matrix");
    return qstrdup(qPrintable(text));
}

namespace {

using Edit = std::function<void(SwitcherState &)>;
using RouteTable = QMap<int, int>;

// Bytes in through a reader of its own, as a link would pass them, the line idle at the end.
QList<SimDevice::Response> feed(SimDevice &device, const QByteArray &bytes)
{
    // A fresh FrameReader on every call means nothing half-read carries over between feed calls on
    // the same device. endText() turns any bytes still waiting into a last item, so a trailing
    // text is handled without a timer.
    FrameReader reader;
    QList<SimDevice::Response> responses;
    QList<FrameReader::Item> items = reader.feed(bytes);
    items += reader.endText();
    // Each item yields exactly one Response, in the order the items came.
    for (const FrameReader::Item &item : items)
        responses << device.handle(item);
    return responses;
}

// Maps positions 0, 1, 2… to the given inputs; for example tableOf({7, 3}) gives {0:7, 1:3}.
// Outputs past the list have no entry.
QMap<int, int> tableOf(std::initializer_list<int> inputs)
{
    QMap<int, int> table;
    int k = 0;
    for (const int input : inputs)
        table.insert(k++, input);
    return table;
}

// Unpacks OutputCount/2 bytes from index 5, two outputs per byte: the low nibble is the even
// output and the high nibble the odd one. For example, byte 0x21 gives output 0 → 1 and output 1 →
// 2. Every output gets an entry, so the result can only equal a table that lists all outputs.
QMap<int, int> decodedRoutes(const QByteArray &reply)
{
    QMap<int, int> table;
    for (int i = 0; i < CommandBuilder::OutputCount / 2; ++i) {
        const int b = quint8(reply.at(5 + i));
        table[2 * i] = b % 16;
        table[2 * i + 1] = b / 16;
    }
    return table;
}

} // namespace

class tst_SimDevice : public QObject
{
    Q_OBJECT

private slots:
    void builtFramesSetTheState_data();
    void builtFramesSetTheState();
    void statusRepliesCarryTheState_data();
    void statusRepliesCarryTheState();
    void rejectedFramesChangeNothing_data();
    void rejectedFramesChangeNothing();
    void netCardQueryIsPaddedTo79Bytes();
    void netCardSetting_data();
    void netCardSetting();
    void netCardResetRestoresTheDefaults();
    void otherTextsAreNotUnderstood_data();
    void otherTextsAreNotUnderstood();

private:
    // One builder serves both the data functions and the tests.
    CommandBuilder builder;
};

void tst_SimDevice::builtFramesSetTheState_data()
{
    // The Edit is applied to a fresh device's start-up state. Any field it leaves alone must still
    // hold its start-up value after the frames are fed.
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<Edit>("expected"); // applied to the start-up state

    // The three address frames share one mask variable, passed to each in turn. The rows feed them
    // in the same order. The expected turn masks set bit n-1 for display n: display 3 gives
    // 0x0004, adding 16 gives 0x8004, and turning 3 back leaves 0x8000.
    int mask = 0;
    const QByteArray turn3 = builder.spliceAddressFrame(true, 3, 1, mask);
    const QByteArray turn16 = builder.spliceAddressFrame(true, 16, 9, mask);
    const QByteArray back3 = builder.spliceAddressFrame(false, 3, 2, mask);

    QTest::newRow("matrix select") << builder.matrixSelectFrame()
                                   << Edit([](SwitcherState &s) { s.lastGroup = SwitcherState::Group::Matrix; });
    QTest::newRow("splice select after matrix select")
        << builder.matrixSelectFrame() + builder.spliceSelectFrame()
        << Edit([](SwitcherState &s) { s.lastGroup = SwitcherState::Group::Splice; });
    // HDMI1 to HDMI4 give codes 00, 03, 02 and 01 in that order. Each row sends the DP frame
    // first, so the state already holds 0x05 and an HDMI frame that did nothing would fail.
    const int codes[] = {0x00, 0x03, 0x02, 0x01};
    for (int hdmi = 1; hdmi <= 4; ++hdmi) {
        const quint8 code = quint8(codes[hdmi - 1]);
        QTest::addRow("HDMI%d", hdmi) << builder.dpSignalFrame() + builder.inputSignalFrame(hdmi)
                                      << Edit([code](SwitcherState &s) { s.inputSignal = code; });
    }
    QTest::newRow("DP") << builder.dpSignalFrame() << Edit([](SwitcherState &s) { s.inputSignal = 0x05; });
    QTest::newRow("model 2x3, gaps 10/20") << builder.spliceModelFrame(2, 3, 10, 20) << Edit([](SwitcherState &s) {
        s.rows = 2;
        s.columns = 3;
        s.rowGap = 10;
        s.columnGap = 20;
    });
    QTest::newRow("model 15x9, gaps 255/200") << builder.spliceModelFrame(15, 9, 255, 200)
                                              << Edit([](SwitcherState &s) {
                                                     s.rows = 15;
                                                     s.columns = 9;
                                                     s.rowGap = 255;
                                                     s.columnGap = 200;
                                                 });
    // Columns are expected to be 0. The model byte gives the column only four bits, and 16 is
    // 0x10, whose low four bits are zero.
    QTest::newRow("model with column 16 loses the column") << builder.spliceModelFrame(4, 16, 0, 0)
                                                           << Edit([](SwitcherState &s) {
                                                                  s.rows = 4;
                                                                  s.columns = 0;
                                                              });
    QTest::newRow("turn display 3") << turn3 << Edit([](SwitcherState &s) { s.turnMask = 0x0004; });
    QTest::newRow("turn display 16 too") << turn3 + turn16 << Edit([](SwitcherState &s) { s.turnMask = 0x8004; });
    QTest::newRow("display 3 back") << turn3 + turn16 + back3 << Edit([](SwitcherState &s) { s.turnMask = 0x8000; });
    QTest::newRow("addresses shown") << builder.addressDisplayFrame(true)
                                     << Edit([](SwitcherState &s) { s.addressDisplay = true; });
    // The Edit is empty, so the expected state is the start-up one: addressDisplay must end where
    // it began.
    QTest::newRow("addresses hidden again") << builder.addressDisplayFrame(true) + builder.addressDisplayFrame(false)
                                            << Edit([](SwitcherState &) {});
    QTest::newRow("one by one") << builder.routeTableFrame(tableOf({0, 1, 2, 3}))
                                << Edit([](SwitcherState &s) { s.routes = {0, 1, 2, 3}; });
    // Inputs count from zero here, so value 15 is input 16, the largest that fits a nibble.
    QTest::newRow("every output on input 16")
        << builder.routeTableFrame(tableOf({15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15}))
        << Edit([](SwitcherState &s) { s.routes.fill(15); });
    // Every pair of outputs gets two different inputs, so swapping the low and high nibble of any
    // byte would show up.
    QTest::newRow("odd and even outputs apart")
        << builder.routeTableFrame(tableOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}))
        << Edit([](SwitcherState &s) { s.routes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}; });
    QTest::newRow("audio UA2") << builder.audioFrame(2) << Edit([](SwitcherState &s) { s.audio = 2; });
    QTest::newRow("audio UA4") << builder.audioFrame(4) << Edit([](SwitcherState &s) { s.audio = 4; });
    QTest::newRow("resolution 0") << builder.resolutionFrame(0) << Edit([](SwitcherState &s) { s.resolution = 0; });
    QTest::newRow("resolution 4") << builder.resolutionFrame(4) << Edit([](SwitcherState &s) { s.resolution = 4; });
}

void tst_SimDevice::builtFramesSetTheState()
{
    QFETCH(QByteArray, frames);
    QFETCH(Edit, expected);
    SimDevice device;
    SwitcherState state = device.state();
    expected(state);

    // Each set frame must be understood, must get no reply and must leave the card alone. Only
    // after that is the whole state compared.
    for (const SimDevice::Response &r : feed(device, frames)) {
        QVERIFY2(r.understood, qPrintable(r.report));
        QVERIFY(r.reply.isEmpty());
        QVERIFY(!r.cardChanged);
    }
    QCOMPARE(device.state(), state);
}

void tst_SimDevice::statusRepliesCarryTheState_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("rowGap");
    QTest::addColumn<int>("columnGap");
    // Values sit near the limits of a nibble or a byte (rows 15, gap 255) so that truncation would
    // show in the decoded reply.
    QTest::addColumn<QList<int>>("turned"); // physical addresses
    QTest::addColumn<RouteTable>("routes");

    QTest::newRow("2x3, displays 1 and 3 turned") << 2 << 3 << 10 << 20 << QList<int>{1, 3}
                                                  << tableOf({0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 7, 10, 0, 0});
    QTest::newRow("15x9, display 8") << 15 << 9 << 0 << 200 << QList<int>{8}
                                     << tableOf({15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15});
    QTest::newRow("1x1, displays 1 to 9") << 1 << 1 << 255 << 0 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}
                                          << tableOf({3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0});
}

// The replies are decoded by the panel's rules: the frame layout of the commands, the model byte
// at 6 (column high, row low), the column gap at 7, the row gap at 8, the turn mask at 9 and 10,
// the packed route table at 5 to 12.
void tst_SimDevice::statusRepliesCarryTheState()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, rowGap);
    QFETCH(int, columnGap);
    QFETCH(QList<int>, turned);
    QFETCH(RouteTable, routes);
    SimDevice device;
    // The model and route frames go first, then one address frame per turned display, all sharing
    // one mask variable. The reply's turn mask is compared with mask as it stands after this loop.
    QByteArray frames = builder.spliceModelFrame(row, column, rowGap, columnGap) + builder.routeTableFrame(routes);
    int mask = 0;
    for (const int physical : turned)
        frames += builder.spliceAddressFrame(true, physical, 1, mask);
    // The responses to these set frames are not checked here.
    feed(device, frames);

    const QList<SimDevice::Response> answers =
        feed(device, builder.statusQueryFrame(0x81) + builder.statusQueryFrame(0x82) + builder.statusQueryFrame(0x83));
    QCOMPARE(answers.size(), 3);
    // Queries 0x81, 0x82 and 0x83 get replies of 12, 14 and 24 bytes. Each reply starts with two
    // fixed bytes, then its size minus 4 (10 for the 14-byte reply), then 0x10, then the query
    // code. It ends with the checksum of every byte before the last.
    const int sizes[] = {12, 14, 24};
    for (int q = 0; q < 3; ++q) {
        const QByteArray reply = answers.at(q).reply;
        QCOMPARE(reply.size(), sizes[q]);
        QCOMPARE(reply.left(4), QByteArray("\xC5\x3A") + char(sizes[q] - 4) + '\x10');
        QCOMPARE(quint8(reply.at(4)), quint8(0x81 + q));
        QCOMPARE(quint8(reply.back()), CommandBuilder::checksum(reply.chopped(1)));
    }

    const QByteArray model = answers.at(0).reply;
    QCOMPARE(quint8(model.at(6)) % 16, row);
    QCOMPARE(quint8(model.at(6)) / 16, column);
    QCOMPARE(int(quint8(model.at(7))), columnGap);
    QCOMPARE(int(quint8(model.at(8))), rowGap);
    // The turn mask is big-endian: byte 9 holds the high part and byte 10 the low, so a mask of
    // 0x0105 reads as bytes 01 05.
    QCOMPARE(quint8(model.at(9)) * 256 + quint8(model.at(10)), mask);
    QCOMPARE(decodedRoutes(answers.at(1).reply), routes);
    // The route reply carries the table exactly as a route-table frame does.
    QCOMPARE(answers.at(1).reply.mid(5, 8), builder.routeTableFrame(routes).mid(5, 8));
}

void tst_SimDevice::rejectedFramesChangeNothing_data()
{
    // frame() takes raw group and function bytes and raw data, so it can build lengths and values
    // that the builder's named methods never produce.
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("reason");

    QTest::newRow("unknown group") << CommandBuilder::frame(0x11, 0x00, "\x00") << "unknown command";
    QTest::newRow("unknown function") << CommandBuilder::frame(0x10, 0x03, "\x00") << "unknown command";
    QTest::newRow("route table one byte short") << CommandBuilder::frame(0x12, 0x01, QByteArray(7, '\x11'))
                                                << "needs 8 data bytes, got 7";
    QTest::newRow("model without the row gap") << CommandBuilder::frame(0x10, 0x02, "\x32\x14") << "needs 3";
    QTest::newRow("input signal code 04") << CommandBuilder::frame(0x10, 0x01, "\x04") << "input signal";
    // QByteArray(1, '\0') makes one zero byte. Converting a "\x00" literal would stop at the nul
    // and give an empty array.
    QTest::newRow("audio 0") << CommandBuilder::frame(0x12, 0x80, QByteArray(1, '\0')) << "UA1 to UA4";
    QTest::newRow("audio 5") << CommandBuilder::frame(0x12, 0x80, "\x05") << "UA1 to UA4";
    QTest::newRow("resolution 5") << CommandBuilder::frame(0x13, 0x00, "\x05") << "resolution";
    QTest::newRow("address display 02") << CommandBuilder::frame(0x10, 0x05, "\x02") << "address display";
    // The frame is given as raw hex so that its last byte can differ from what
    // CommandBuilder::checksum would give.
    QTest::newRow("wrong checksum") << QByteArray::fromHex("C53A0A1201FFFFFFFFFFFFFFFF15") << "checksum";
}

void tst_SimDevice::rejectedFramesChangeNothing()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, reason);
    SimDevice device;
    const SwitcherState before = device.state();
    // A rejected frame gets exactly one response: not understood, no reply, a report that starts
    // with "rejected: " and names the reason, and a state unchanged from before.
    const QList<SimDevice::Response> responses = feed(device, frame);
    QCOMPARE(responses.size(), 1);
    QVERIFY(!responses.first().understood);
    QVERIFY(responses.first().reply.isEmpty());
    QVERIFY2(responses.first().report.startsWith("rejected: "), qPrintable(responses.first().report));
    QVERIFY2(responses.first().report.contains(reason), qPrintable(responses.first().report));
    QCOMPARE(device.state(), before);
}

void tst_SimDevice::netCardQueryIsPaddedTo79Bytes()
{
    SimDevice device;
    // A known ip and port let the reply be spelled out in full. The text up to the comma before
    // the mac is 45 bytes, and after the mac the reply is filled with nul bytes up to 79.
    NetCard card = NetCard::defaults();
    card.ip = "127.0.0.1";
    card.port = 40123;
    device.setNetCard(card);

    const QList<SimDevice::Response> responses = feed(device, builder.netCardQueryCommand().toLatin1());
    QCOMPARE(responses.size(), 1);
    const QByteArray reply = responses.first().reply;
    QCOMPARE(reply.size(), 79);
    const QByteArray text = "HNW127.0.0.1,40123,255.255.255.0,192.168.1.1," + card.mac.toLatin1();
    QCOMPARE(reply.left(text.size()), text);
    QCOMPARE(reply.mid(text.size()), QByteArray(79 - text.size(), '\0'));
}

void tst_SimDevice::netCardSetting_data()
{
    // A setting is twelve decimal numbers joined by dots: four for the ip, four for the subnet,
    // four for the gateway. Leading zeros are read as decimal, so 010 becomes 10.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("expected"); // ip, subnet, gateway; empty when rejected

    QTest::newRow("loopback") << "127.0.0.2.255.0.0.0.127.0.0.1" << QStringList{"127.0.0.2", "255.0.0.0", "127.0.0.1"};
    QTest::newRow("private") << "192.168.1.50.255.255.255.0.192.168.1.1"
                             << QStringList{"192.168.1.50", "255.255.255.0", "192.168.1.1"};
    QTest::newRow("leading zeros read as numbers") << "010.0.0.1.255.0.0.0.10.0.0.254"
                                                   << QStringList{"10.0.0.1", "255.0.0.0", "10.0.0.254"};
    QTest::newRow("eleven numbers") << "10.0.0.1.255.0.0.0.10.0.0" << QStringList{};
    QTest::newRow("thirteen numbers") << "10.0.0.1.255.0.0.0.10.0.0.1.1" << QStringList{};
    QTest::newRow("number above 255") << "10.0.0.256.255.0.0.0.10.0.0.1" << QStringList{};
    QTest::newRow("empty part") << "10.0..1.255.0.0.0.10.0.0.1" << QStringList{};
    QTest::newRow("letters") << "10.0.0.a.255.0.0.0.10.0.0.1" << QStringList{};
    QTest::newRow("trailing dot") << "10.0.0.1.255.0.0.0.10.0.0.1." << QStringList{};
    QTest::newRow("sign") << "+10.0.0.1.255.0.0.0.10.0.0.1" << QStringList{};
    QTest::newRow("nothing") << "" << QStringList{};
}

void tst_SimDevice::netCardSetting()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, expected);
    SimDevice device;
    const NetCard before = device.netCard();

    const QList<SimDevice::Response> responses = feed(device, builder.netCardSetCommand(setting).toLatin1());
    QCOMPARE(responses.size(), 1);
    const SimDevice::Response r = responses.first();
    QVERIFY(r.reply.isEmpty());
    QCOMPARE(r.understood, !expected.isEmpty());
    QCOMPARE(r.cardChanged, !expected.isEmpty());
    const NetCard after = device.netCard();
    // For a rejected row the expected addresses are the old ones, so one comparison covers both
    // outcomes. Port and mac must never change through a set command.
    if (expected.isEmpty())
        expected = QStringList{before.ip, before.subnet, before.gateway};
    QCOMPARE((QStringList{after.ip, after.subnet, after.gateway}), expected);
    QCOMPARE(after.port, before.port);
    QCOMPARE(after.mac, before.mac);
}

void tst_SimDevice::netCardResetRestoresTheDefaults()
{
    // The card is first moved away from its defaults in its addresses (set command) and its port
    // (setNetCard), so the reset has something to undo in every field it restores.
    SimDevice device;
    feed(device, builder.netCardSetCommand("127.0.0.5.255.0.0.0.127.0.0.1").toLatin1());
    NetCard moved = device.netCard();
    moved.port = 41000;
    device.setNetCard(moved);

    const QList<SimDevice::Response> responses = feed(device, builder.netCardResetCommand().toLatin1());
    QCOMPARE(responses.size(), 1);
    QVERIFY(responses.first().cardChanged);
    const NetCard card = device.netCard();
    QCOMPARE((QStringList{card.ip, QString::number(card.port), card.subnet, card.gateway, card.mac}),
             (QStringList{"192.168.1.168", "6800", "255.255.255.0", "192.168.1.1", NetCard::defaults().mac}));
    QVERIFY(!card.mac.isEmpty());
}

void tst_SimDevice::otherTextsAreNotUnderstood_data()
{
    // shown is how the report quotes the text: printable text in double quotes, and text with
    // control bytes as "bytes" followed by hex. Matching is exact, so lower case, a line end or a
    // doubled query is rejected as a whole.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("console text") << QByteArray("1V2.") << "\"1V2.\"";
    QTest::newRow("query with a line end") << QByteArray("HWC\r\n") << "bytes 48 57 43 0D 0A";
    QTest::newRow("lower case") << QByteArray("hwc") << "\"hwc\"";
    QTest::newRow("two queries run together") << QByteArray("HWCHWC") << "\"HWCHWC\"";
}

void tst_SimDevice::otherTextsAreNotUnderstood()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, shown);
    SimDevice device;
    // Through feed the whole text becomes one item, so "HWCHWC" arrives as one six-byte text and
    // gets one response.
    const QList<SimDevice::Response> responses = feed(device, text);
    QCOMPARE(responses.size(), 1);
    QVERIFY(!responses.first().understood);
    QVERIFY(responses.first().reply.isEmpty());
    QCOMPARE(responses.first().report, "rejected: not understood: " + shown);
}

QTEST_GUILESS_MAIN(tst_SimDevice)
#include "tst_SimDevice.moc"
