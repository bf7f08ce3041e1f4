// The adapter's links as the operator meets them: each link on its own, a lost link noticed by
// itself (peer closed, peer reset, device gone) and never written to afterwards, replies checked
// before they are used, the status read over TCP, background reconnect, cancelled waits and one
// operation at a time. Real peers only: loopback TCP, pseudo-terminals, the simulator.
// The adapter is one per process: every case closes both links when it ends.
#include "AdapterProbe.h"
#include "PtyPair.h"
#include "ScratchDir.h"
#include "SimProcess.h"
#include "TcpPeer.h"
#include "protocol/CommandBuilder.h"

#include <QTimer>
#include <QtTest>

#include <functional>

// Lets QSignalSpy hold matrixStatus arguments and value<matrixStatus>() take them back out, as
// repliesAreCheckedBeforeUse does; initTestCase also registers the type at run time.
Q_DECLARE_METATYPE(matrixStatus)

namespace {

using RouteTable = QMap<int, int>;

// Every case drives this one shared instance, so anything a case leaves open or switched on
// carries into the next unless cleanup undoes it.
protocoladapter &adapter()
{
    return protocoladapter::getInstance();
}

// connectNet takes the port as text, so the loopback peer's listening port is turned into a string
// here.
QString port(const TcpPeer &peer)
{
    return QString::number(peer.port());
}

// The link states a spy recorded, in order.
QList<LinkState> statesOf(const QSignalSpy &spy, LinkKind kind)
{
    // The first signal argument is a LinkStatus; entries of the other kind are skipped, so a
    // serial change cannot spoil a Net comparison: a spy holding Net Up then Serial Failed gives
    // {Up} for Net.
    QList<LinkState> states;
    for (const QList<QVariant> &args : spy) {
        const LinkStatus s = args.first().value<LinkStatus>();
        if (s.kind == kind)
            states << s.state;
    }
    return states;
}

// Gives one string per emission, taken from the chosen argument: for sendFailed, argument 0 is the
// text of what was not sent and argument 1 the reason.
QStringList textsOf(const QSignalSpy &spy, int argument = 0)
{
    QStringList texts;
    for (const QList<QVariant> &args : spy)
        texts << args.at(argument).toString();
    return texts;
}

// A device that answers each status query with the given reply (empty: silent).
StreamPeer::Responder statusDevice(const QMap<quint8, QByteArray> &replies)
{
    // The map is captured by value, so the responder stays valid after the caller's map is gone.
    return [replies](const QByteArray &chunk) {
        QByteArray out;
        // Every "C5 3A" header in the chunk is answered, so several queries in one chunk each get
        // their reply. The query code sits four bytes past the header (C5 3A 03 10 81 00 93 gives
        // 0x81). A header too close to the chunk's end is skipped, and a code missing from the map
        // adds an empty array, which means silence.
        for (int at = chunk.indexOf("\xC5\x3A"); at >= 0 && at + 4 < chunk.size(); at = chunk.indexOf("\xC5\x3A", at + 1))
            out += replies.value(quint8(chunk.at(at + 4)));
        return out;
    };
}

// Builds a 12-byte frame with group 0x10 and code 0x81: header at 0 and 1, the length byte at 2,
// the six given payload bytes at 5 to 10, and the checksum at 11.
QByteArray modelFrame(const char *bytes5to10)
{
    return CommandBuilder::frame(0x10, 0x81, hexBytes(bytes5to10));
}

// Takes the frame by value and changes one byte, so each row can spoil exactly one field of the
// good frame.
QByteArray withByte(QByteArray bytes, int at, char value)
{
    bytes[at] = value;
    return bytes;
}

} // namespace

class tst_protocoladapter_links : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void failedOpenLeavesTheOtherLinkWorking_data();
    void failedOpenLeavesTheOtherLinkWorking();
    void lostTcpLinkIsNoticedAndNotWrittenTo_data();
    void lostTcpLinkIsNoticedAndNotWrittenTo();
    void vanishedSerialDeviceIsNoticedAndLeftIdle();
    void repliesAreCheckedBeforeUse_data();
    void repliesAreCheckedBeforeUse();
    void staleBytesAreDroppedBeforeAQuery();
    void statusOverTcpWaitsOneSecondPerQuery();
    void routesAreReportedAsSentOrAsRead();
    void reconnectsToTheSamePort();
    void reconnectsToTheSameSerialPath();
    void cancelEndsAReplyWaitAsNoAnswer();
    void aSecondCommandDuringAWaitIsRefused();

private:
    // Holds the pty paths the simulator makes and the path of a port that does not exist.
    ScratchDir dir;
};

void tst_protocoladapter_links::initTestCase()
{
    // The registrations let spied and queued signals carry these types as QVariant. Auto reconnect
    // starts off so that a lost link stays Lost where a case expects it.
    qRegisterMetaType<matrixStatus>();
    qRegisterMetaType<LinkStatus>();
    qRegisterMetaType<QMap<int, int>>();
    QVERIFY(dir.isValid());
    adapter().setAutoReconnect(false);
}

void tst_protocoladapter_links::cleanup()
{
    // Both links are closed after every case because the adapter is shared. Auto reconnect is
    // switched off again because two cases turn it on, and a pending retry would otherwise reopen
    // a link during the next case.
    adapter().closeSerial();
    adapter().disconnectNet();
    adapter().setAutoReconnect(false);
}

void tst_protocoladapter_links::failedOpenLeavesTheOtherLinkWorking_data()
{
    // The failing link is the one not named here: false means serial fails and TCP stays up.
    QTest::addColumn<bool>("serialStaysUp"); // else the TCP link stays up
    QTest::newRow("failed serial open, TCP up") << false;
    QTest::newRow("refused TCP connect, serial up") << true;
}

void tst_protocoladapter_links::failedOpenLeavesTheOtherLinkWorking()
{
    QFETCH(bool, serialStaysUp);
    TcpPeer peer;
    PtyPair pty;
    protocoladapter &a = adapter();
    QSignalSpy states(&a, &protocoladapter::linkStateChanged);
    if (serialStaysUp) {
        QVERIFY(a.openSerial(pty.slaveName(), "9600"));
        // Nothing listens on this port, so the connect is refused and the reason text says so.
        QVERIFY(!a.connectNet("127.0.0.1", QString::number(TcpPeer::closedPort())));
        QCOMPARE(a.linkStatus(LinkKind::Net).state, LinkState::Failed);
        QVERIFY(a.linkStatus(LinkKind::Net).reason.contains("refused", Qt::CaseInsensitive));
    } else {
        QVERIFY(a.connectNet("127.0.0.1", port(peer)));
        QVERIFY(!a.openSerial(dir.filePath("no-such-port"), "9600"));
        QCOMPARE(a.linkStatus(LinkKind::Serial).state, LinkState::Failed);
        QVERIFY(!a.linkStatus(LinkKind::Serial).reason.isEmpty());
    }
    const LinkKind up = serialStaysUp ? LinkKind::Serial : LinkKind::Net;
    QCOMPARE(a.linkStatus(up).state, LinkState::Up);
    // Commands go over the one link that came up, whichever of the two it is.
    QCOMPARE(a.commandLink(), up);
    // Exactly one Up for the surviving link shows that the other link's failure did not bounce it.
    QCOMPARE(statesOf(states, up), QList<LinkState>{LinkState::Up});

    AdapterProbe probe;
    a.sendCommand("HWR");
    // The pty and the TCP peer share StreamPeer, so whichever far end stayed up is checked the
    // same way; three bytes is the length of "HWR".
    StreamPeer &far = serialStaysUp ? static_cast<StreamPeer &>(pty) : peer;
    QVERIFY(far.waitForBytes(3));
    QCOMPARE(far.received(), QByteArray("HWR"));
    QCOMPARE(probe.echoes(), QStringList{"HWR"});
}

void tst_protocoladapter_links::lostTcpLinkIsNoticedAndNotWrittenTo_data()
{
    QTest::addColumn<bool>("reset");
    QTest::newRow("peer closes") << false;
    QTest::newRow("peer resets") << true;
}

void tst_protocoladapter_links::lostTcpLinkIsNoticedAndNotWrittenTo()
{
    QFETCH(bool, reset);
    TcpPeer peer;
    protocoladapter &a = adapter();
    QVERIFY(a.connectNet("127.0.0.1", port(peer)));
    QTRY_VERIFY(peer.hasClient());
    QSignalSpy states(&a, &protocoladapter::linkStateChanged);
    QSignalSpy notices(&a, &protocoladapter::linkNotice);
    // Both ways of losing the peer are covered: an orderly close and a reset.
    if (reset)
        peer.resetClient();
    else
        peer.dropClient();

    // Noticed while idle, without any command.
    QTRY_COMPARE_WITH_TIMEOUT(a.linkStatus(LinkKind::Net).state, LinkState::Lost, 10000);
    // A single Lost and nothing else: the loss is reported once, and not followed by further
    // changes.
    QCOMPARE(statesOf(states, LinkKind::Net), QList<LinkState>{LinkState::Lost});
    QVERIFY(!a.linkStatus(LinkKind::Net).reason.isEmpty());
    QVERIFY(!a.isNetConnected());
    // The state change is the one report of the loss: no notice repeats it on the console.
    QVERIFY2(textsOf(notices).isEmpty(), qPrintable(textsOf(notices).join('\n')));

    AdapterProbe probe;
    QSignalSpy failed(&a, &protocoladapter::sendFailed);
    // Written after the loss, this must fail without reaching the wire.
    a.switchAudio(2);
    QVERIFY(probe.echoes().isEmpty());
    // The refused operation is reported as its frame in spaced hex, the same bytes switchAudio(2)
    // puts on the wire when the link is up.
    QCOMPARE(textsOf(failed), QStringList{"C5 3A 03 12 80 02 96"});
    QVERIFY2(failed.first().at(1).toString().contains("was lost"), qPrintable(failed.first().at(1).toString()));
}

// The simulator's serial line goes away with the simulator: the port is closed at once, so the
// process does not keep polling a dead line, and nothing more is written to it.
void tst_protocoladapter_links::vanishedSerialDeviceIsNoticedAndLeftIdle()
{
    const QString path = dir.filePath("tty-vanishing");
    // The simulator is told to serve the serial line at the given path; killing the process
    // removes that line.
    SimProcess sim({"--port", "0", "--pty", path});
    QVERIFY(sim.waitForListening());
    protocoladapter &a = adapter();
    QVERIFY(a.openSerial(path, "9600"));
    QSignalSpy received(&a, &protocoladapter::dataReceived);
    QSignalSpy notices(&a, &protocoladapter::linkNotice);
    sim.kill();

    QTRY_COMPARE_WITH_TIMEOUT(a.linkStatus(LinkKind::Serial).state, LinkState::Lost, 10000);
    // Said as what happened, not as the port's "Unknown error".
    QCOMPARE(a.linkStatus(LinkKind::Serial).reason, QString("the device was unplugged or is gone"));
    QVERIFY2(textsOf(notices).isEmpty(), qPrintable(textsOf(notices).join('\n')));
    // Idle afterwards: the dead line delivers nothing more.
    const int seen = received.size();
    // Half a second of quiet shows the closed port delivers no more data.
    QTest::qWait(500);
    QCOMPARE(received.size(), seen);

    QSignalSpy failed(&a, &protocoladapter::sendFailed);
    AdapterProbe probe;
    // No echo and one sendFailed carrying the text show the command was refused before any write.
    a.sendCommand("HWC");
    QVERIFY(probe.echoes().isEmpty());
    QCOMPARE(textsOf(failed), QStringList{"HWC"});
}

void tst_protocoladapter_links::repliesAreCheckedBeforeUse_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("used");
    QTest::addColumn<QString>("why"); // in the notice when not used

    // With this payload the adapter reports row 2, column 3 and turn mask 5, as the "whole frame"
    // row checks.
    const QByteArray good = modelFrame("00 32 14 0A 00 05");
    QTest::newRow("whole frame") << good << true << QString();
    // 0xC6 replaces the first header byte, so the frame fails the header check.
    QTest::newRow("wrong header") << withByte(good, 0, '\xC6') << false << "header";
    QTest::newRow("wrong length byte") << withByte(good, 2, '\x06') << false << "length byte";
    // A frame that is whole and checksummed correctly but answers query 0x82 must still be refused
    // for 0x81.
    QTest::newRow("answers another query") << CommandBuilder::frame(0x10, 0x82, hexBytes("00 32 14 0A 00 05"))
                                           << false << "not the query 81";
    // Only the checksum byte is off by one, so every earlier check passes.
    QTest::newRow("wrong checksum") << withByte(good, 11, char(good.at(11) + 1)) << false << "checksum";
    QTest::newRow("one byte short") << good.left(11) << false << "11 bytes instead of 12";
    // Twelve bytes of 0x55 have the right size, so the rejection has to come from the header
    // check, the reason this row expects.
    QTest::newRow("garbage of the right size") << QByteArray(12, '\x55') << false << "header";
}

void tst_protocoladapter_links::repliesAreCheckedBeforeUse()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, used);
    QFETCH(QString, why);
    PtyPair pty;
    // Only query 0x81 gets a reply; the others meet silence.
    pty.setResponder(statusDevice({{0x81, reply}}));
    protocoladapter &a = adapter();
    QVERIFY(a.openSerial(pty.slaveName(), "9600"));
    QSignalSpy status(&a, &protocoladapter::onreceive);
    QSignalSpy notices(&a, &protocoladapter::linkNotice);
    QSignalSpy received(&a, &protocoladapter::dataReceived);

    a.readStatus();

    // Checked straight after readStatus returns, with no retry loop, so readStatus has already
    // waited for the replies.
    QCOMPARE(status.size(), used ? 1 : 0);
    if (used) {
        const matrixStatus s = status.first().first().value<matrixStatus>();
        QCOMPARE(s.row, 2);
        QCOMPARE(s.column, 3);
        QCOMPARE(a.currentTurnMask(), 5);
    }
    const QString lines = textsOf(notices).join('\n');
    // A notice naming "reply 81" appears exactly when the reply is refused, and never for a reply
    // that is used.
    QCOMPARE(lines.contains("reply 81"), !used);
    QVERIFY2(why.isEmpty() || lines.contains(why), qPrintable(lines));
    // Every byte that came is shown, used or not.
    QByteArray all;
    for (const QList<QVariant> &args : received)
        all += args.first().toByteArray();
    // The bytes shown through dataReceived, joined, must equal the reply exactly: rejected bytes
    // are still shown, and nothing is shown twice.
    QCOMPARE(all, reply);
}

void tst_protocoladapter_links::staleBytesAreDroppedBeforeAQuery()
{
    PtyPair pty;
    protocoladapter &a = adapter();
    QVERIFY(a.openSerial(pty.slaveName(), "9600"));
    QSignalSpy received(&a, &protocoladapter::dataReceived);
    // A leftover that looks like an answer arrives before anything was asked.
    pty.send(modelFrame("00 FF 01 01 00 00"));
    // Waiting until the adapter has shown the stray frame makes sure it sits in the input before
    // the query starts.
    QTRY_VERIFY(!received.isEmpty());
    pty.setResponder(statusDevice({{0x81, modelFrame("00 21 02 03 00 01")}}));
    QSignalSpy status(&a, &protocoladapter::onreceive);
    QSignalSpy notices(&a, &protocoladapter::linkNotice);

    a.readStatus();

    QCOMPARE(status.size(), 1);
    const matrixStatus s = status.first().first().value<matrixStatus>();
    QCOMPARE(s.row, 1);
    QCOMPARE(s.column, 2);
    // 12 is the size of the stray frame; the bytes after "before" are the 0x81 status query it was
    // cleared ahead of.
    QVERIFY2(textsOf(notices).first().contains("12 bytes the device sent unasked dropped before C5 3A 03 10 81 00 93"),
             qPrintable(textsOf(notices).join('\n')));
}

void tst_protocoladapter_links::statusOverTcpWaitsOneSecondPerQuery()
{
    TcpPeer peer;
    protocoladapter &a = adapter();
    QVERIFY(a.connectNet("127.0.0.1", port(peer)));
    QSignalSpy waits(&a, &protocoladapter::waitStarted);
    // The peer has no responder, so each of the three queries, 81, 82 and 83, waits the full
    // NetStatusWaitMs. The lower bound allows 30 ms of timer slack, and the 21 bytes are three
    // 7-byte queries.
    const qint64 ms = blockedMs([&a] { a.readStatus(); });
    QVERIFY(peer.waitForBytes(21));
    QCOMPARE(peer.received().toHex(' '),
             hexBytes("C5 3A 03 10 81 00 93 C5 3A 03 10 82 00 94 C5 3A 03 10 83 00 95").toHex(' '));
    QVERIFY2(ms >= 3 * protocoladapter::NetStatusWaitMs - 30, qPrintable(QString::number(ms)));
    QList<int> limits;
    for (const QList<QVariant> &args : waits)
        limits << args.at(1).toInt();
    QCOMPARE(limits.count(protocoladapter::NetStatusWaitMs), 3);
    // Query 0x82 went unanswered, so no route reply counts as read.
    QVERIFY(!a.lastRouteReplyRead());
}

void tst_protocoladapter_links::routesAreReportedAsSentOrAsRead()
{
    TcpPeer peer;
    // Only the route query 0x82 is answered; the checks below expect output 1 on input 1 and
    // output 3 on input 3 from this payload.
    peer.setResponder(statusDevice({{0x82, CommandBuilder::frame(0x10, 0x82, hexBytes("10 32 00 00 00 00 00 00"))}}));
    protocoladapter &a = adapter();
    QVERIFY(a.connectNet("127.0.0.1", port(peer)));
    QSignalSpy routes(&a, &protocoladapter::routeTableChanged);
    a.readStatus();
    QVERIFY(a.lastRouteReplyRead());
    // Output "16" is stored under key 15, with the input number unchanged: sent.value(15) is 2.
    a.switchToOutputs(2, {"16"});
    QCOMPARE(routes.size(), 2);
    // The flag tells a table read from the device (true) from one built from a route that was sent
    // (false).
    QCOMPARE(routes.at(0).at(1).toBool(), true);
    QCOMPARE(routes.at(0).at(0).value<RouteTable>().value(1), 1);
    QCOMPARE(routes.at(1).at(1).toBool(), false);
    const QMap<int, int> sent = routes.at(1).at(0).value<RouteTable>();
    QCOMPARE(sent.value(15), 2);
    // The sent table starts from the table read before, so outputs the command did not touch keep
    // their read inputs.
    QCOMPARE(sent.value(3), 3); // the device's own, not input 1

    // A route that does not go out changes nothing and is not reported.
    a.disconnectNet();
    // With the link closed this route is not sent, so there is no third emission and the table
    // stays as sent.
    a.switchToOutputs(0, {"1"});
    QCOMPARE(routes.size(), 2);
    QCOMPARE(a.currentRouteTable(), sent);
}

void tst_protocoladapter_links::reconnectsToTheSamePort()
{
    TcpPeer peer;
    // An empty map makes a silent device that still accepts the connection and records what
    // arrives.
    peer.setResponder(statusDevice({}));
    protocoladapter &a = adapter();
    a.setAutoReconnect(true);
    QVERIFY(a.connectNet("127.0.0.1", port(peer)));
    QTRY_VERIFY(peer.hasClient());
    QSignalSpy states(&a, &protocoladapter::linkStateChanged);
    // Clearing before the drop means received() later holds only what the reconnected link sent.
    peer.clear();
    peer.dropClient();

    QTRY_COMPARE_WITH_TIMEOUT(statesOf(states, LinkKind::Net),
                              (QList<LinkState>{LinkState::Lost, LinkState::Reconnecting, LinkState::Up}), 20000);
    // Two accepts are the first connection and the reconnect to the same port.
    QCOMPARE(peer.acceptedCount(), 2);
    // The device's status is read again on the link that came back.
    QVERIFY(peer.waitForBytes(21, 10000));
    QVERIFY(peer.received().startsWith(hexBytes("C5 3A 03 10 81 00 93")));
}

void tst_protocoladapter_links::reconnectsToTheSameSerialPath()
{
    const QString path = dir.filePath("tty-returning");
    // Held through a pointer so a new simulator can replace the killed one on the same path.
    auto sim = std::make_unique<SimProcess>(QStringList{"--port", "0", "--pty", path});
    QVERIFY(sim->waitForListening());
    protocoladapter &a = adapter();
    a.setAutoReconnect(true);
    QVERIFY(a.openSerial(path, "9600"));
    sim->kill();
    // With auto reconnect on, the loss moves the link into Reconnecting while no device is there.
    QTRY_COMPARE_WITH_TIMEOUT(a.linkStatus(LinkKind::Serial).state, LinkState::Reconnecting, 10000);

    sim = std::make_unique<SimProcess>(QStringList{"--port", "0", "--pty", path});
    QVERIFY(sim->waitForListening());
    QTRY_COMPARE_WITH_TIMEOUT(a.linkStatus(LinkKind::Serial).state, LinkState::Up, 30000);
    // The simulator logging that it answered query 83 shows the status was read again over the
    // returned line.
    QVERIFY(sim->waitForOutput(QRegularExpression("\\[serial\\] status query 83 answered"), 10000));

    // Closing stops reconnecting for good.
    a.closeSerial();
    sim->kill();
    // The wait is longer than the first reconnect delay, so a retry still pending after
    // closeSerial would have run by now.
    QTest::qWait(protocoladapter::ReconnectFirstMs + 500);
    QCOMPARE(a.linkStatus(LinkKind::Serial).state, LinkState::Closed);
}

// A device that answers after the wait was cancelled: the answer is not taken.
void tst_protocoladapter_links::cancelEndsAReplyWaitAsNoAnswer()
{
    TcpPeer peer;
    protocoladapter &a = adapter();
    QVERIFY(a.connectNet("127.0.0.1", port(peer)));
    QSignalSpy ended(&a, &protocoladapter::waitEnded);
    // The cancel comes at 300 ms, well before the device's answer at 1500 ms.
    QTimer::singleShot(300, &a, [&a] { a.cancelWait(); });
    QTimer::singleShot(1500, [&peer] { peer.send("HNW10.0.0.2,6800,255.0.0.0,10.0.0.1,AA"); });

    // The cancelled wait yields the same empty result as a device that never answers.
    QCOMPARE(a.queryNetCard(), QString());
    QVERIFY(ended.size() >= 1);
    // Only the query went out: the cancel did not resend or send anything else.
    QCOMPARE(peer.received(), QByteArray("HWC"));
    QSignalSpy received(&a, &protocoladapter::dataReceived);
    // The late answer is still shown when it arrives, but is not taken as the query's result.
    QTRY_VERIFY_WITH_TIMEOUT(!received.isEmpty(), 10000); // the late answer arrives, unasked
}

void tst_protocoladapter_links::aSecondCommandDuringAWaitIsRefused()
{
    TcpPeer peer;
    protocoladapter &a = adapter();
    QVERIFY(a.connectNet("127.0.0.1", port(peer)));
    QSignalSpy failed(&a, &protocoladapter::sendFailed);
    QSignalSpy started(&a, &protocoladapter::waitStarted);
    QSignalSpy ended(&a, &protocoladapter::waitEnded);
    // Fires 50 ms in, while setSpliceModel is paused between its two frames, so the audio switch
    // meets a busy adapter.
    QTimer::singleShot(50, &a, [&a] { a.switchAudio(1); });

    a.setSpliceModel(2, 3, 10, 20);

    // Only the two frames of the splice model: the splice select, then the model frame.
    const QByteArray expected = hexBytes("C5 3A 03 10 00 00 12 C5 3A 05 10 02 32 14 0A 66");
    QVERIFY(peer.waitForBytes(expected.size()));
    // The extra 100 ms would catch an audio frame queued behind the model and sent late.
    QTest::qWait(100);
    QCOMPARE(peer.received().toHex(' '), expected.toHex(' '));
    QCOMPARE(textsOf(failed), QStringList{"C5 3A 03 12 80 01 95"});
    // The refused frame's reason begins with "busy"; its text is the frame switchAudio(1) would
    // have sent.
    QVERIFY(failed.first().at(1).toString().startsWith("busy"));
    // Every wait that started also ended, refused command or not.
    QCOMPARE(started.size(), ended.size());
    QVERIFY(started.size() >= 2); // the two pauses at least
}

QTEST_GUILESS_MAIN(tst_protocoladapter_links)
#include "tst_protocoladapter_links.moc"
