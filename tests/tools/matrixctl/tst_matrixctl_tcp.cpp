// matrixctl as a process over a TCP link to a loopback peer with scripted replies: the bytes each
// command sends, the printed replies, and the exit status of bad input, an unreachable address and
// a device that does not answer. Every case runs matrixctl afresh against a peer of its own.
#include "CtlProcess.h"
#include "ScratchDir.h"
#include "TcpPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Runs the matrixctl program against a TcpPeer listening on the loopback address and checks the
// exact bytes the peer receives, their timing, the text the program prints and its exit status.
// The exit status is 0 on success, 1 when the link or a reply fails, and 2 for bad input, which
// must not open a connection at all. run puts --tcp and the peer's port, built by link, in front
// of the command and uses the shared scratch directory as the working directory. A peer given a
// ScriptedDevice responder answers the status and network card queries; a bare peer never answers.
// Commands that need the device's tables send statusQueries() first.
class tst_matrixctl_tcp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandsSendThePanelsBytes_data();
    void commandsSendThePanelsBytes();
    void commandsRunInOrderOnOneLink();
    void textsAreSeparatedByAPause();
    void statusPrintsWhatTheDeviceHolds();
    void statusPrintsJson();
    void routesKeepTheDevicesTableAfterStatus_data();
    void routesKeepTheDevicesTableAfterStatus();
    void netCardGetPrintsTheCard_data();
    void netCardGetPrintsTheCard();
    void missingOrBadRepliesExitOne_data();
    void missingOrBadRepliesExitOne();
    void peerThatClosesExitsOne_data();
    void peerThatClosesExitsOne();
    void unreachableAddressExitsOne();
    void badInputExitsTwoAndSendsNothing_data();
    void badInputExitsTwoAndSendsNothing();
    void verboseEchoesEveryCommand();
    void matrixIdComesFromUserDataOrTheOption_data();
    void matrixIdComesFromUserDataOrTheOption();
    void helpOpensNoLink();

private:
    QStringList link(const TcpPeer &peer) const;
    CtlResult run(TcpPeer &peer, const QStringList &command);
    // Working directory of every run except the matrix ID cases, which write their own
    // UserData.ini into a fresh directory.
    ScratchDir dir;
};

void tst_matrixctl_tcp::initTestCase()
{
    QVERIFY(dir.isValid());
    // The program must sit next to the test binary; checking here makes every later case fail on
    // this one clear check instead.
    QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + "/matrixctl"));
}

QStringList tst_matrixctl_tcp::link(const TcpPeer &peer) const
{
    return {"--tcp", QStringLiteral("127.0.0.1:%1").arg(peer.port())};
}

CtlResult tst_matrixctl_tcp::run(TcpPeer &peer, const QStringList &command)
{
    return runMatrixctl(link(peer) + command, dir.path());
}

void tst_matrixctl_tcp::commandsSendThePanelsBytes_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QByteArray>("expected");

    // The matrix-select and splice-select frames, seven bytes each, which the rows below place in
    // front of the frames that follow them.
    const QByteArray matrixSelect = bytes("C5 3A 03 12 00 00 14");
    const QByteArray spliceSelect = bytes("C5 3A 03 10 00 00 12");
    // Frames that carry the whole route table or turn mask first read the device's status; this
    // device does not answer, so they start from the start-up table and mask (routes only when told
    // to assume them: refusing is tested against the simulator).
    const QByteArray status = statusQueries();
    // The peer never answers, so the status read fails; --assume-routes lets the route go out
    // built on the start-up table.
    QTest::newRow("route") << QStringList{"--assume-routes", "route", "2", "1", "5"}
                           << status + matrixSelect + bytes("C5 3A 0A 12 01 01 00 01 00 00 00 00 00 1E");
    // Leading zeros parse to the same outputs, so the bytes match the plain route row.
    QTest::newRow("route, outputs with leading zeros")
        << QStringList{"--assume-routes", "route", "2", "01", "005"}
        << status + matrixSelect + bytes("C5 3A 0A 12 01 01 00 01 00 00 00 00 00 1E");
    // The route-all row has no status prefix: the command sets the whole table, so nothing is read
    // first.
    QTest::newRow("route-all") << QStringList{"route-all", "3"}
                               << matrixSelect + bytes("C5 3A 0A 12 01 22 22 22 22 22 22 22 22 2C");
    // --assume-routes is accepted after the command name as well as before it.
    QTest::newRow("one-by-one") << QStringList{"one-by-one", "--assume-routes"}
                                << status + matrixSelect + bytes("C5 3A 0A 12 01 10 32 00 00 00 00 00 00 5E");
    QTest::newRow("input hdmi2") << QStringList{"input", "hdmi2"} << spliceSelect + bytes("C5 3A 03 10 01 03 16");
    QTest::newRow("input HDMI4") << QStringList{"input", "HDMI4"} << spliceSelect + bytes("C5 3A 03 10 01 01 14");
    QTest::newRow("input dp") << QStringList{"input", "dp"} << spliceSelect + bytes("C5 3A 03 10 01 05 18");
    QTest::newRow("wall") << QStringList{"wall", "2", "3", "10", "20"} << spliceSelect + bytes("C5 3A 05 10 02 32 14 0A 66");
    QTest::newRow("wall, largest") << QStringList{"wall", "15", "15", "255", "0"}
                                   << spliceSelect + bytes("C5 3A 05 10 02 FF 00 FF 14");
    QTest::newRow("address open") << QStringList{"address", "open"} << bytes("C5 3A 03 10 05 01 18");
    QTest::newRow("address close") << QStringList{"address", "close"} << bytes("C5 3A 03 10 05 00 17");
    // Turn frames also read the status first, but they go out without --assume-routes, starting
    // from the start-up mask.
    QTest::newRow("turn") << QStringList{"turn", "3", "1"} << status + bytes("C5 3A 06 10 04 00 04 02 00 1F");
    QTest::newRow("turn 16 16") << QStringList{"turn", "16", "16"} << status + bytes("C5 3A 06 10 04 80 00 0F 0F B7");
    QTest::newRow("no-turn") << QStringList{"no-turn", "3", "1"} << status + bytes("C5 3A 06 10 04 00 00 02 00 1B");
    QTest::newRow("audio") << QStringList{"audio", "2"} << bytes("C5 3A 03 12 80 02 96");
    QTest::newRow("resolution by name") << QStringList{"resolution", "1920x1080"} << bytes("C5 3A 03 13 00 03 18");
    QTest::newRow("resolution by index") << QStringList{"resolution", "0"} << bytes("C5 3A 03 13 00 00 15");
    QTest::newRow("resolution, last") << QStringList{"resolution", "1920X1200"} << bytes("C5 3A 03 13 00 04 19");
    QTest::newRow("netcard set") << QStringList{"netcard", "set", "192.168.1.100", "255.255.255.0", "192.168.1.1"}
                                 << QByteArray("HWS192.168.1.100.255.255.255.0.192.168.1.1");
    QTest::newRow("netcard reset") << QStringList{"netcard", "reset"} << QByteArray("HWR");
    QTest::newRow("send") << QStringList{"send", "HWC"} << QByteArray("HWC");
    // With no UserData.ini the matrix ID is 1, and the text loses its leading 0;
    // matrixIdComesFromUserDataOrTheOption covers the other IDs.
    QTest::newRow("send, leading zero dropped") << QStringList{"send", "0D1V2."} << QByteArray("D1V2.");
    // A word starting with a dash after send is the text itself, not an option.
    QTest::newRow("send, text with a dash") << QStringList{"send", "-x"} << QByteArray("-x");
    QTest::newRow("send-hex") << QStringList{"send-hex", "C5 3A 03 12 00 00 14"} << matrixSelect;
    // Bytes may be split over several words, in either letter case, and a single digit is one
    // byte: 8 is sent as 08.
    QTest::newRow("send-hex, parts, zero and high bytes")
        << QStringList{"send-hex", "00", "ff", "7F 0a", "8"} << bytes("00 FF 7F 0A 08");
}

void tst_matrixctl_tcp::commandsSendThePanelsBytes()
{
    QFETCH(QStringList, command);
    QFETCH(QByteArray, expected);
    TcpPeer peer;
    const CtlResult r = run(peer, command);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QString());
    // First waits for every expected byte, then gives the run 100 ms to send one more; that second
    // wait must fail, or the run sent more than the row lists.
    QVERIFY(peer.waitForBytes(expected.size()));
    QVERIFY(!peer.waitForBytes(expected.size() + 1, 100));
    QCOMPARE(peer.received().toHex(' '), expected.toHex(' '));
}

void tst_matrixctl_tcp::commandsRunInOrderOnOneLink()
{
    TcpPeer peer;
    // Four commands on one link, with --assume-routes because the peer leaves the status read
    // unanswered.
    const CtlResult r = run(peer, {"--assume-routes", "input", "hdmi1", "--", "route", "1", "2", "--", "route", "2", "3", "--", "audio", "1"});
    QCOMPARE(r.exitCode, 0);
    // The route commands have the device's status read first (this device does not answer, and the
    // run was told to assume the start-up table).
    const int q = statusQueries().size();
    const QByteArray expected = statusQueries() + bytes("C5 3A 03 10 00 00 12"   // splice select
                                      " C5 3A 03 10 01 00 13"  // HDMI1
                                      " C5 3A 03 12 00 00 14"  // matrix select, after a splice setting only
                                      " C5 3A 0A 12 01 00 00 00 00 00 00 00 00 1C"
                                      " C5 3A 0A 12 01 00 01 00 00 00 00 00 00 1D" // output 3 on input 2 (kept state)
                                      " C5 3A 03 12 80 01 95");
    QVERIFY(peer.waitForBytes(expected.size()));
    QCOMPARE(peer.received().toHex(' '), expected.toHex(' '));
    // All commands share one connection: the peer accepted exactly one client.
    QCOMPARE(peer.acceptedCount(), 1);

    // The panel's pauses: 100 ms after each splice frame and after the matrix-select frame.
    const QList<StreamPeer::Chunk> chunks = peer.chunks();
    // Arrival times in ns of the chunks holding the first byte of the HDMI1 frame (offset q + 7,
    // after the 7-byte splice select), of the matrix-select frame (q + 14) and of the first route
    // frame (q + 21); -1 until found.
    qint64 hdmiAt = -1, selectAt = -1, routeAt = -1;
    qint64 arrived = 0;
    // arrived is the byte count up to the end of the current chunk; a chunk holds offset x when
    // start <= x < arrived, and only the first such chunk records its time.
    for (const StreamPeer::Chunk &c : chunks) {
        const int start = int(arrived);
        arrived += c.bytes.size();
        if (start <= q + 7 && q + 7 < arrived && hdmiAt < 0)
            hdmiAt = c.atNs;
        if (start <= q + 14 && q + 14 < arrived && selectAt < 0)
            selectAt = c.atNs;
        if (start <= q + 21 && q + 21 < arrived && routeAt < 0)
            routeAt = c.atNs;
    }
    // 95 ms is the 100 ms pause less 5 ms of slack; a shorter gap means the pause after the HDMI1
    // frame, or after the matrix select, was skipped.
    QVERIFY2(selectAt - hdmiAt >= 95'000'000, qPrintable(QString::number(selectAt - hdmiAt)));
    QVERIFY2(routeAt - selectAt >= 95'000'000, qPrintable(QString::number(routeAt - selectAt)));
}

// Texts have no end mark: the next command follows only after the panel's pause.
void tst_matrixctl_tcp::textsAreSeparatedByAPause()
{
    TcpPeer peer;
    const CtlResult r = run(peer, {"send", "HWC", "--", "send-hex", "41", "--", "send", "HWR", "--", "audio", "1"});
    QCOMPARE(r.exitCode, 0);
    // The byte 41 is the letter A, so the three texts run together as HWCAHWR, with nothing
    // between them to mark where one ends.
    const QByteArray expected = QByteArray("HWCAHWR") + bytes("C5 3A 03 12 80 01 95");
    QVERIFY(peer.waitForBytes(expected.size()));
    QCOMPARE(peer.received().toHex(' '), expected.toHex(' '));
    const QList<StreamPeer::Chunk> chunks = peer.chunks();
    // The pauses split the stream into four chunks, one per command, and each chunk must arrive at
    // least 95 ms after the one before it.
    QCOMPARE(chunks.size(), 4);
    for (int i = 1; i < chunks.size(); ++i)
        QVERIFY2(chunks.at(i).atNs - chunks.at(i - 1).atNs >= 95'000'000, qPrintable(QString::number(i)));
}

void tst_matrixctl_tcp::statusPrintsWhatTheDeviceHolds()
{
    TcpPeer peer;
    ScriptedDevice device;
    device.wall = wallReply("32 14 0A 80 05"); // mask 8005: addresses 1, 3 and 16
    device.routes = routeReply("10 32 54 76 98 BA DC FE");
    peer.setResponder(device.responder());

    const CtlResult r = run(peer, {"status"});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    // The turn mask prints as 16 bits with address 16 on the left: 8005 becomes 1000000000000101,
    // whose set bits are addresses 1, 3 and 16, the ones listed after turned.
    QString expected = "rows: 2\ncolumns: 3\nrow gap: 10\ncolumn gap: 20\n"
                       "turn mask: 1000000000000101\nturned: 1 3 16\n";
    // This route reply puts each output on the input with the same number.
    for (int output = 1; output <= 16; ++output)
        expected += QStringLiteral("output %1: input %2\n").arg(output).arg(output);
    QCOMPARE(r.out, expected);
    // status sends the queries and nothing else.
    QCOMPARE(peer.received().toHex(' '), statusQueries().toHex(' '));
}

void tst_matrixctl_tcp::statusPrintsJson()
{
    TcpPeer peer;
    ScriptedDevice device;
    device.wall = wallReply("9F C8 00 00 00");
    device.routes = routeReply("A7 00 00 00 00 00 00 40");
    peer.setResponder(device.responder());

    const CtlResult r = run(peer, {"status", "--json"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.endsWith('\n'));
    // The JSON is a single line ending in a newline.
    QCOMPARE(r.out.count('\n'), 1);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(o.value("rows").toInt(), 15);
    QCOMPARE(o.value("columns").toInt(), 9);
    QCOMPARE(o.value("columnGap").toInt(), 200);
    QCOMPARE(o.value("rowGap").toInt(), 0);
    // A zero turn mask yields an empty turned list.
    QCOMPARE(o.value("turnMask").toInt(), 0);
    QCOMPARE(o.value("turned").toArray(), QJsonArray());
    const QJsonArray routes = o.value("routes").toArray();
    QCOMPARE(routes.size(), 16);
    // Inputs this route reply yields per output; each entry must also carry its output number, 1
    // to 16 in order.
    const int inputs[16] = {8, 11, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5};
    for (int k = 0; k < 16; ++k) {
        QCOMPARE(routes.at(k).toObject().value("output").toInt(), k + 1);
        QCOMPARE(routes.at(k).toObject().value("input").toInt(), inputs[k]);
    }
}

void tst_matrixctl_tcp::routesKeepTheDevicesTableAfterStatus_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("note");

    // No row has a note, so each run must leave stderr empty. An explicit status and the link's
    // own opening read lead to the same bytes sent.
    QTest::newRow("status first: output 16 changes, the rest is the device's")
        << QStringList{"status", "--", "route", "5", "16"}
        << statusQueries() + bytes("C5 3A 03 12 00 00 14 C5 3A 0A 12 01 10 32 54 76 98 BA DC 4E A4") << QString();
    QTest::newRow("status first: the turn mask is the device's")
        << QStringList{"status", "--", "turn", "2", "1"}
        << statusQueries() + bytes("C5 3A 06 10 04 00 07 01 00 21") << QString();
    // Without a status command the link still reads the device as it opens, so the bytes match the
    // row that asks for status first.
    QTest::newRow("the link's own status read: output 16 changes, the rest is the device's")
        << QStringList{"route", "5", "16"}
        << statusQueries() + bytes("C5 3A 03 12 00 00 14 C5 3A 0A 12 01 10 32 54 76 98 BA DC 4E A4") << QString();
    QTest::newRow("the link's own status read: the turn mask is the device's")
        << QStringList{"no-turn", "1", "1"} << statusQueries() + bytes("C5 3A 06 10 04 00 04 00 00 1D") << QString();
}

void tst_matrixctl_tcp::routesKeepTheDevicesTableAfterStatus()
{
    QFETCH(QStringList, command);
    QFETCH(QByteArray, sent);
    QFETCH(QString, note);
    TcpPeer peer;
    // The default ScriptedDevice answers with its own table and mask; each sent frame must carry
    // them with only the named change.
    peer.setResponder(ScriptedDevice().responder());
    const CtlResult r = run(peer, command);
    QCOMPARE(r.exitCode, 0);
    QVERIFY(peer.waitForBytes(sent.size()));
    QCOMPARE(peer.received().toHex(' '), sent.toHex(' '));
    if (note.isEmpty())
        QCOMPARE(r.err, QString());
    else
        QVERIFY2(r.err.startsWith("matrixctl: note: ") && r.err.contains(note), qPrintable(r.err));
}

void tst_matrixctl_tcp::netCardGetPrintsTheCard_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("json");
    QTest::addColumn<QString>("out");

    // A card reply: the prefix HNW, then ip, port, subnet, gateway and mac separated by commas.
    const QByteArray card("HNW192.168.1.168,6800,255.255.255.0,192.168.1.1,00-1A-2B-3C-4D-5E");
    QTest::newRow("text") << card << false
                          << "ip: 192.168.1.168\nport: 6800\nsubnet: 255.255.255.0\ngateway: 192.168.1.1\n"
                             "mac: 00-1A-2B-3C-4D-5E\n";
    // Bytes from the first NUL on are dropped before parsing, so the trailing junk never reaches
    // the fields.
    QTest::newRow("json, zero padding cut") << card + QByteArray(8, '\0') + "junk" << true
                                            << "{\"gateway\":\"192.168.1.1\",\"ip\":\"192.168.1.168\","
                                               "\"mac\":\"00-1A-2B-3C-4D-5E\",\"port\":\"6800\","
                                               "\"subnet\":\"255.255.255.0\"}\n";
    // Fields are taken by position: empty ones print as empty and a sixth one is dropped.
    QTest::newRow("empty fields kept, extra fields ignored") << QByteArray("HNW10.0.0.2,,255.0.0.0,,AA,x") << false
                                                             << "ip: 10.0.0.2\nport: \nsubnet: 255.0.0.0\ngateway: \nmac: AA\n";
}

void tst_matrixctl_tcp::netCardGetPrintsTheCard()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, json);
    TcpPeer peer;
    ScriptedDevice device;
    device.netCard = reply;
    peer.setResponder(device.responder());
    // --json may also come before the command name.
    const QStringList command = json ? QStringList{"--json", "netcard", "get"} : QStringList{"netcard", "get"};
    const CtlResult r = run(peer, command);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QTEST(r.out, "out");
    // netcard get sends only HWC, with no status queries in front.
    QCOMPARE(peer.received(), QByteArray("HWC"));
}

void tst_matrixctl_tcp::missingOrBadRepliesExitOne_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QByteArray>("wall");
    QTest::addColumn<QByteArray>("routes");
    QTest::addColumn<QByteArray>("netCard");
    QTest::addColumn<QString>("message");

    const ScriptedDevice good;
    // The good wall reply is 12 bytes and the good route reply 14, so left(11) and left(13) each
    // drop the last byte.
    QTest::newRow("status, wall reply one byte short")
        << QStringList{"status"} << good.wall.left(11) << good.routes << QByteArray() << "to the wall query";
    QTest::newRow("status, route reply one byte short")
        << QStringList{"status"} << good.wall << good.routes.left(13) << QByteArray() << "to the route query";
    // A byte that cannot be printed appears as a dot in the message, so ERR\x01 shows as "ERR.".
    QTest::newRow("netcard get, not a card's reply")
        << QStringList{"netcard", "get"} << good.wall << good.routes << QByteArray("ERR\x01") << "\"ERR.\"";
    // The reply stops inside the subnet field, so it has fewer than the five fields named in the
    // message.
    QTest::newRow("netcard get, reply cut short")
        << QStringList{"netcard", "get"} << good.wall << good.routes << QByteArray("HNW10.0.0.2,6800,255")
        << "not ip,port,subnet,gateway,mac";
    // A failed command stops the run: the audio frame never goes out.
    QTest::newRow("a failure stops the run")
        << QStringList{"netcard", "get", "--", "audio", "1"} << good.wall << good.routes << QByteArray("nonsense")
        << "netcard get:";
}

void tst_matrixctl_tcp::missingOrBadRepliesExitOne()
{
    QFETCH(QByteArray, wall);
    QFETCH(QByteArray, routes);
    QFETCH(QByteArray, netCard);
    QFETCH(QStringList, command);
    QFETCH(QString, message);
    TcpPeer peer;
    ScriptedDevice device;
    device.wall = wall;
    device.routes = routes;
    device.netCard = netCard;
    peer.setResponder(device.responder());

    const CtlResult r = run(peer, command);
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith("matrixctl: ") && r.err.contains(message), qPrintable(r.err));
    // No row may send the audio 1 frame; only the last row asks for it, and its failed netcard get
    // must end the run first.
    QVERIFY(!peer.received().contains(bytes("C5 3A 03 12 80 01 95")));
}

void tst_matrixctl_tcp::peerThatClosesExitsOne_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("status") << QStringList{"status"} << "status: no usable reply";
    QTest::newRow("netcard get") << QStringList{"netcard", "get"} << "netcard get: no reply";
    // Frames that read no reply: the loss shows by the next command at the latest.
    QTest::newRow("audio") << QStringList{"audio", "1", "--", "audio", "2", "--", "audio", "3"}
                           << "the link to 127.0.0.1:";
}

// The device accepts the link and closes it again: the wait for a reply ends at once, and a command
// sent into the closed link does not count as done.
void tst_matrixctl_tcp::peerThatClosesExitsOne()
{
    QFETCH(QStringList, command);
    QFETCH(QString, message);
    TcpPeer peer;
    // Started without waiting, so the peer can drop the client while the run is still going.
    CtlProcess p;
    p.start(link(peer) + command, dir.path());
    // Waits up to 10 s for the connection, so the drop comes only after the program has connected.
    QTRY_VERIFY_WITH_TIMEOUT(peer.acceptedCount() == 1, 10000);
    peer.dropClient();
    const CtlResult r = p.finish();
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

void tst_matrixctl_tcp::unreachableAddressExitsOne()
{
    // closedPort gives a port where the connection is refused, as the exact error text requires.
    const QString address = QStringLiteral("127.0.0.1:%1").arg(TcpPeer::closedPort());
    const CtlResult r = runMatrixctl({"--tcp", address, "route", "1", "2"}, dir.path());
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, "matrixctl: cannot connect to " + address + ": Connection refused\n");
}

void tst_matrixctl_tcp::badInputExitsTwoAndSendsNothing_data()
{
    QTest::addColumn<QStringList>("arguments"); // "LINK" stands for --tcp and the peer's address
    QTest::addColumn<QString>("message");

    // Each row gives a name, the arguments and a text that the error message must contain.
    auto row = [](const char *name, const QStringList &args, const char *message) {
        QTest::newRow(name) << args << QString::fromUtf8(message);
    };
    // The line as a whole.
    row("no command", {"LINK"}, "no command given");
    row("unknown command", {"LINK", "fly"}, "unknown command \"fly\"");
    row("unknown option", {"LINK", "--fast", "status"}, "unknown option \"--fast\"");
    row("flag with a value", {"LINK", "--json=yes", "status"}, "option --json takes no value");
    row("no link", {"status"}, "no link given");
    // The serial path is never opened: the line is refused before any link is made.
    row("two links", {"LINK", "--serial", "/dev/null", "status"}, "not both");
    row("link given twice", {"LINK", "LINK", "status"}, "option --tcp is given twice");
    row("option without value", {"status", "--tcp"}, "option --tcp needs a value");
    row("baud on a TCP link", {"LINK", "--baud", "9600", "status"}, "--baud is for a serial link");
    // An option that belongs to a command not on the line is refused, rather than ignored.
    row("once without watch", {"LINK", "--once", "status"}, "--once is for watch, which this line does not run");
    row("since without log", {"LINK", "--since", "2026-12-13T09:30", "status"}, "--since is for log, which this line does not run");
    row("since not a time", {"LINK", "log", "--since", "yesterday"}, "--since: \"yesterday\" is not an ISO 8601 time");
    row("names of neither", {"LINK", "names", "ports"}, "names: \"ports\" is neither inputs nor outputs");
    row("separator first", {"LINK", "--", "status"}, "\"--\" must stand between two commands");
    row("separator last", {"LINK", "status", "--"}, "\"--\" must stand between two commands");
    row("separators doubled", {"LINK", "status", "--", "--", "status"}, "\"--\" must stand between two commands");
    // Every command is checked before any byte goes out: the valid route is not sent, because the
    // audio after it is out of range.
    row("bad second command", {"LINK", "route", "1", "2", "--", "audio", "9"}, "audio: audio 9 is out of range (1-4)");
    row("netcard set before more on TCP", {"LINK", "netcard", "set", "10.0.0.2", "255.0.0.0", "10.0.0.1", "--", "audio", "1"},
        "netcard set: must be the last command on a TCP link");
    // Addresses and the matrix ID.
    row("tcp port 0", {"--tcp", "127.0.0.1:0", "status"}, "port \"0\" is not a number 1-65535");
    row("tcp port too big", {"--tcp", "127.0.0.1:65536", "status"}, "port \"65536\" is not a number 1-65535");
    row("tcp port not a number", {"--tcp", "127.0.0.1:http", "status"}, "port \"http\" is not a number 1-65535");
    row("tcp port empty", {"--tcp", "127.0.0.1:", "status"}, "port \"\" is not a number 1-65535");
    row("tcp host missing", {"--tcp", ":6800", "status"}, "\":6800\" is not HOST[:PORT]");
    row("tcp host with a blank", {"--tcp", "127.0.0.1 x", "status"}, "is not HOST[:PORT]");
    row("id negative", {"LINK", "--id", "-1", "status"}, "--id: \"-1\" is not a matrix ID");
    row("id not a number", {"LINK", "--id", "one", "status"}, "--id: \"one\" is not a matrix ID");
    // 99999999999 exceeds the 32-bit range and is refused like any other bad ID.
    row("id too big", {"LINK", "--id", "99999999999", "status"}, "is not a matrix ID");
    // Numbers out of range and words that are not numbers.
    row("input 0", {"LINK", "route", "0", "1"}, "route: input 0 is out of range (1-5)");
    row("input 6", {"LINK", "route", "6", "1"}, "route: input 6 is out of range (1-5)");
    // -1 is refused as not a number, while 0 is a number that is out of range.
    row("input negative", {"LINK", "route", "-1", "1"}, "route: input \"-1\" is not a number");
    row("output 0", {"LINK", "route", "1", "0"}, "route: output 0 is out of range (1-16)");
    row("output 17", {"LINK", "route", "1", "2", "17"}, "route: output 17 is out of range (1-16)");
    // A value too large even for 64 bits still reads as out of range, not as a non-number.
    row("output huge", {"LINK", "route", "1", "99999999999999999999"}, "out of range (1-16)");
    row("output by a name no output has", {"LINK", "route", "1", "two"}, "route: no output is named \"two\"");
    row("route without outputs", {"LINK", "route", "1"}, "route: wrong number of arguments; usage: route IN OUT...");
    row("route-all input 6", {"LINK", "route-all", "6"}, "route-all: input 6 is out of range (1-5)");
    row("route-all with outputs", {"LINK", "route-all", "1", "2"}, "route-all: wrong number of arguments");
    row("one-by-one with argument", {"LINK", "one-by-one", "1"}, "one-by-one: wrong number of arguments");
    row("input hdmi5", {"LINK", "input", "hdmi5"}, "input: unknown signal \"hdmi5\"");
    row("input hdmi0", {"LINK", "input", "hdmi0"}, "input: unknown signal \"hdmi0\" (hdmi1, hdmi2, hdmi3, hdmi4 or dp)");
    row("input hdmi01", {"LINK", "input", "hdmi01"}, "input: unknown signal \"hdmi01\"");
    row("input hdmi huge", {"LINK", "input", "hdmi99999999999999999999"}, "input: unknown signal");
    row("baud 4800", {"--serial", "/dev/null", "--baud", "4800", "status"}, "--baud: 4800 is neither 9600 nor 115200");
    row("input vga", {"LINK", "input", "vga"}, "input: unknown signal \"vga\"");
    row("wall rows 0", {"LINK", "wall", "0", "1", "0", "0"}, "wall: rows 0 is out of range (1-15)");
    row("wall rows 16", {"LINK", "wall", "16", "1", "0", "0"}, "wall: rows 16 is out of range (1-15)");
    row("wall columns 16", {"LINK", "wall", "1", "16", "0", "0"}, "wall: columns 16 is out of range (1-15)");
    row("wall row gap 256", {"LINK", "wall", "2", "2", "256", "0"}, "wall: row gap 256 is out of range (0-255)");
    row("wall column gap 256", {"LINK", "wall", "2", "2", "0", "256"}, "wall: column gap 256 is out of range (0-255)");
    row("wall short", {"LINK", "wall", "2", "2", "0"}, "wall: wrong number of arguments");
    row("address half", {"LINK", "address", "half"}, "address: \"half\" is neither open nor close");
    row("turn physical 0", {"LINK", "turn", "0", "1"}, "turn: physical address 0 is out of range (1-16)");
    row("turn physical 17", {"LINK", "turn", "17", "1"}, "turn: physical address 17 is out of range (1-16)");
    row("no-turn software 17", {"LINK", "no-turn", "1", "17"}, "no-turn: software address 17 is out of range (1-16)");
    row("no-turn short", {"LINK", "no-turn", "1"}, "no-turn: wrong number of arguments");
    row("audio 0", {"LINK", "audio", "0"}, "audio: audio 0 is out of range (1-4)");
    row("audio 5", {"LINK", "audio", "5"}, "audio: audio 5 is out of range (1-4)");
    row("resolution index 5", {"LINK", "resolution", "5"}, "resolution: resolution index 5 is out of range (0-4)");
    row("resolution unknown", {"LINK", "resolution", "800x600"}, "resolution: unknown resolution \"800x600\"");
    row("status with argument", {"LINK", "status", "now"}, "status: wrong number of arguments");
    // Network card addresses.
    row("netcard alone", {"LINK", "netcard"}, "netcard: wrong number of arguments");
    row("netcard unknown action", {"LINK", "netcard", "show"}, "netcard: unknown action \"show\"");
    row("netcard get with argument", {"LINK", "netcard", "get", "x"}, "netcard: wrong number of arguments");
    row("netcard set short", {"LINK", "netcard", "set", "10.0.0.2", "255.0.0.0"}, "netcard: wrong number of arguments");
    // An address needs four dotted parts, each 0 to 255, made of digits only and none of them
    // empty; the rows below each break one of these rules.
    row("netcard set three parts", {"LINK", "netcard", "set", "10.0.2", "255.0.0.0", "10.0.0.1"},
        "netcard: IP \"10.0.2\" is not an address");
    row("netcard set part 256", {"LINK", "netcard", "set", "10.0.0.2", "255.256.0.0", "10.0.0.1"},
        "netcard: mask \"255.256.0.0\" is not an address");
    row("netcard set letters", {"LINK", "netcard", "set", "10.0.0.2", "255.0.0.0", "gate.way"},
        "netcard: gateway \"gate.way\" is not an address");
    row("netcard set empty part", {"LINK", "netcard", "set", "10.0.0.", "255.0.0.0", "10.0.0.1"},
        "netcard: IP \"10.0.0.\" is not an address");
    // Texts and hexadecimal bytes.
    row("send without text", {"LINK", "send"}, "send: wrong number of arguments");
    // An empty text is refused even though the argument count is right.
    row("send empty text", {"LINK", "send", ""}, "send: the text is empty");
    row("send two words", {"LINK", "send", "a", "b"}, "send: wrong number of arguments");
    row("send-hex not hex", {"LINK", "send-hex", "C5 ZZ 03"}, "send-hex: \"ZZ\" is not a byte in hexadecimal");
    // Each byte is one or two hexadecimal digits without a prefix.
    row("send-hex three digits", {"LINK", "send-hex", "C5 1FF"}, "send-hex: \"1FF\" is not a byte in hexadecimal");
    row("send-hex prefixed", {"LINK", "send-hex", "0x1F"}, "send-hex: \"0x1F\" is not a byte in hexadecimal");
    row("send-hex blank", {"LINK", "send-hex", "  "}, "send-hex: no bytes given");
    row("send-hex nothing", {"LINK", "send-hex"}, "send-hex: wrong number of arguments");
}

void tst_matrixctl_tcp::badInputExitsTwoAndSendsNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    TcpPeer peer;
    QStringList line;
    for (const QString &a : arguments)
        line << (a == "LINK" ? link(peer) : QStringList{a});

    const CtlResult r = runMatrixctl(line, dir.path());
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith("matrixctl: ") && r.err.contains(message), qPrintable(r.err));
    // Every input error also points the user at --help.
    QVERIFY2(r.err.contains("--help"), qPrintable(r.err));
    QTest::qWait(60); // a connection, had there been one, would be accepted by now
    QCOMPARE(peer.acceptedCount(), 0);
    QCOMPARE(peer.received(), QByteArray());
}

void tst_matrixctl_tcp::verboseEchoesEveryCommand()
{
    TcpPeer peer;
    const QStringList commands{"input", "dp", "--", "send", "HWC", "--", "send-hex", "41 00 0A 42"};
    const CtlResult r = run(peer, QStringList{"-v"} + commands);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QString());
    // -v writes one stderr line per frame as it is sent: input dp gives two frames in spaced hex,
    // the text HWC as it is, and the send-hex bytes in hex.
    QCOMPARE(r.err, QString("C5 3A 03 10 00 00 12\nC5 3A 03 10 01 05 18\nHWC\n41 00 0A 42\n"));
    // 21 bytes: 7 + 7 for the two input frames, 3 for HWC and 4 for the hex bytes; the last 7
    // include the NUL and newline bytes as sent.
    QVERIFY(peer.waitForBytes(21));
    QCOMPARE(peer.received().right(7), QByteArray("HWCA\0\nB", 7));

    TcpPeer quiet;
    const CtlResult q = run(quiet, commands);
    QCOMPARE(q.exitCode, 0);
    // Without -v nothing is echoed.
    QCOMPARE(q.err, QString());
}

void tst_matrixctl_tcp::matrixIdComesFromUserDataOrTheOption_data()
{
    QTest::addColumn<QByteArray>("userData"); // empty: no file
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QByteArray>("sent");

    // A settings file that sets the matrix ID to 0.
    const QByteArray idZero("[General]\nid=0\nPort=COM3\n");
    // The sent text changes with the ID: the default of 1 with no file, the file's 0, and --id
    // either overriding the file or standing in for a missing one.
    QTest::newRow("no file: ID 1") << QByteArray() << QStringList{"send", "0D1V2."} << QByteArray("D1V2.");
    QTest::newRow("file with ID 0") << idZero << QStringList{"send", "0D1V2."} << QByteArray("1V2.");
    QTest::newRow("option overrides the file") << idZero << QStringList{"--id", "1", "send", "0D1V2."} << QByteArray("D1V2.");
    // --id=0 may also follow the command words.
    QTest::newRow("option without a file") << QByteArray() << QStringList{"send", "5D3V4.", "--id=0"} << QByteArray("53V4.");
    QTest::newRow("bytes follow the same rules") << idZero << QStringList{"send-hex", "30 44 41 44"} << QByteArray("A");
}

void tst_matrixctl_tcp::matrixIdComesFromUserDataOrTheOption()
{
    QFETCH(QByteArray, userData);
    QFETCH(QStringList, command);
    QFETCH(QByteArray, sent);
    // A fresh directory per row, so one row's settings file cannot reach another row's run.
    ScratchDir work;
    if (!userData.isEmpty())
        QVERIFY(work.write("UserData.ini", userData));
    TcpPeer peer;
    const CtlResult r = runMatrixctl(link(peer) + command, work.path());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(peer.waitForBytes(sent.size()));
    QCOMPARE(peer.received(), sent);
    // The run never writes the settings file, nor creates one.
    QCOMPARE(QFile::exists(work.filePath("UserData.ini")), !userData.isEmpty());
    if (!userData.isEmpty())
        QCOMPARE(work.read("UserData.ini"), userData);
}

void tst_matrixctl_tcp::helpOpensNoLink()
{
    TcpPeer peer;
    // --help after a command prints that command's usage and exits 0, even though output 99 is out
    // of range.
    const CtlResult r = run(peer, {"route", "1", "99", "--help"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith("Usage: matrixctl LINK [OPTIONS] route IN OUT...\n"), qPrintable(r.out));
    QVERIFY(r.out.contains("Examples:\n  matrixctl --tcp "));
    QCOMPARE(r.err, QString());

    // Reuses the same peer: neither help run may have connected to it.
    const CtlResult general = run(peer, {"--help"});
    QCOMPARE(general.exitCode, 0);
    QVERIFY(general.out.startsWith("Usage: matrixctl LINK"));
    QTest::qWait(60);
    QCOMPARE(peer.acceptedCount(), 0);
}

QTEST_GUILESS_MAIN(tst_matrixctl_tcp)
#include "tst_matrixctl_tcp.moc"
