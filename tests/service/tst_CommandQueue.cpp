// The command queue in front of one device: operations one at a time in arrival order, routes that
// wait together sent as one route-table frame, every client answered once (from what the link
// took), locks, the panel's own operations, and the cap. A device built per case over a loopback
// peer that records every byte.
#include "DeviceAnswers.h"
#include "DeviceFrames.h"
#include "RouteTables.h"
#include "TcpPeer.h"
#include "protocol/protocoladapter.h"
#include "service/CommandQueue.h"
#include "service/MatrixState.h"
#include "service/ServiceLimits.h"

#include <QtTest>

#include <memory>

namespace {

constexpr int WaitMs = 10000;

// What each client was told, in the order the answers came.
struct Answered
{
    QString client;
    bool ok;
    QString error;
    int writesBefore; // writes the device had made when the answer came
};

class AnswerLog
{
public:
    explicit AnswerLog(protocoladapter *device = nullptr)
    {
        if (device)
            QObject::connect(device, &protocoladapter::bytesSent, &context, [this] { ++writes; });
    }
    CommandQueue::Answer to(const QString &client)
    {
        return [this, client](bool ok, const QString &error) { answers << Answered{client, ok, error, writes}; };
    }
    bool waitForCount(int count, int timeoutMs = WaitMs) const
    {
        return QTest::qWaitFor([&] { return answers.size() >= count; }, timeoutMs);
    }
    QStringList clients() const
    {
        QStringList names;
        for (const Answered &a : answers)
            names << a.client;
        return names;
    }
    QList<Answered> answers;

private:
    QObject context;
    int writes = 0;
};

QueueClient client(quint64 session)
{
    return {session, QStringLiteral("client %1").arg(session), QString()};
}

// A text command: it reaches the peer exactly as given, so its place among the frames shows.
CommandQueue::Operation text(const QString &command)
{
    return [command](protocoladapter &d) { return d.sendCommand(command); };
}

// The device, its state and the queue, over a peer that takes the device's link. The device's
// routes are read once (all outputs on input 1), as the service's poller does, unless the device
// stays silent.
struct Rig
{
    explicit Rig(bool silent = false)
    {
        device.setAutoReconnect(false);
        opened = device.connectNet(QStringLiteral("127.0.0.1"), QString::number(peer.port()));
        if (!opened || silent)
            return;
        answerStatusQueries(peer, QByteArray(), QByteArray(8, '\0'));
        opened = device.readStatus() && device.currentRouteTable() == uniformRoutes(0);
        peer.setResponder({});
        peer.clear();
    }
    // Everything written so far has arrived once a marker sent after it has.
    QByteArray wire()
    {
        static const QByteArray marker("<END>");
        device.sendCommand(QString::fromLatin1(marker));
        if (!QTest::qWaitFor([&] { return peer.received().endsWith(marker); }, WaitMs))
            return QByteArray("<marker lost>");
        const QByteArray all = peer.received();
        peer.clear();
        return all.left(all.size() - marker.size());
    }

    TcpPeer peer;
    protocoladapter device;
    MatrixState state;
    CommandQueue queue{device, state};
    bool opened = false;
};

} // namespace

Q_DECLARE_METATYPE(QList<RouteTable>)

class tst_CommandQueue : public QObject
{
    Q_OBJECT

private slots:
    void operationsRunOneAtATimeInArrivalOrder();
    void routesWaitingTogetherGoOutAsOneFrame_data();
    void routesWaitingTogetherGoOutAsOneFrame();
    void aRouteIsNotMergedAcrossAnotherOperation();
    void aCommandThatCannotReachTheDeviceFails_data();
    void aCommandThatCannotReachTheDeviceFails();
    void aRouteToAnOutputLockedByAnotherSessionIsRefused_data();
    void aRouteToAnOutputLockedByAnotherSessionIsRefused();
    void thePanelsOwnOperationIsWaitedFor();
    void pastTheCapAnOperationIsRefusedWithAMessage();
    void manyRoutesAtOnceAreOneFrameNotManyRefusals();
    void unreadRoutesAreNotOverwritten_data();
    void unreadRoutesAreNotOverwritten();
    void aRouteWrittenAsTheLinkDropsIsNotAnsweredDone();
    void aChangeIsToldBeforeItsClientIsAnswered_data();
    void aChangeIsToldBeforeItsClientIsAnswered();
};

void tst_CommandQueue::operationsRunOneAtATimeInArrivalOrder()
{
    Rig rig;
    QVERIFY(rig.opened);
    AnswerLog log(&rig.device);
    QSignalSpy done(&rig.queue, &CommandQueue::operationDone);
    rig.queue.run(QStringLiteral("first"), text(QStringLiteral("FIRST")), client(1), log.to(QStringLiteral("first")));
    rig.queue.route({{6, 2}}, client(2), log.to(QStringLiteral("route")));
    // An operation with the device's own pause: the one behind it waits for its end.
    rig.queue.run(QStringLiteral("resolution"), [](protocoladapter &d) { return d.setResolution(2); }, client(3),
                  log.to(QStringLiteral("resolution")));
    rig.queue.run(QStringLiteral("last"), text(QStringLiteral("LAST")), client(1), log.to(QStringLiteral("last")));
    QVERIFY(!rig.queue.idle());
    QVERIFY(log.waitForCount(4));

    QCOMPARE(log.clients(), (QStringList{"first", "route", "resolution", "last"}));
    for (const Answered &a : qAsConst(log.answers))
        QVERIFY2(a.ok && a.error.isEmpty(), qPrintable(a.client + ": " + a.error));
    // Each client is answered once its own writes went out (and the link outlived them by a
    // frame's pause, while the next operation may already run).
    const QList<int> ownWrites{1, 3, 4, 5}; // the route is two frames: the group's, the table's
    for (int i = 0; i < ownWrites.size(); ++i)
        QVERIFY(log.answers.at(i).writesBefore >= ownWrites.at(i));
    QCOMPARE(done.size(), 4);
    QVERIFY(rig.queue.idle());

    const QByteArray wire = rig.wire();
    CommandBuilder build;
    const QByteArray expected = "FIRST" + build.matrixSelectFrame() + build.routeTableFrame(withRoutes(uniformRoutes(0), {{6, 2}}))
                                + build.resolutionFrame(2) + "LAST";
    QCOMPARE(wire.toHex(' '), expected.toHex(' '));
}

void tst_CommandQueue::routesWaitingTogetherGoOutAsOneFrame_data()
{
    QTest::addColumn<QList<RouteTable>>("routes"); // queued in one go, each from its own client
    QTest::addColumn<RouteTable>("table");         // the one frame's table

    QList<RouteTable> sixteen;
    RouteTable each;
    for (int k = 0; k < CommandBuilder::OutputCount; ++k) {
        sixteen << RouteTable{{k, k % 5}};
        each.insert(k, k % 5);
    }
    QTest::newRow("16 single routes") << sixteen << each;
    QTest::newRow("the last route per output wins")
        << QList<RouteTable>{{{3, 1}}, {{4, 2}}, {{3, 4}}, {{4, 3}, {5, 1}}, {{3, 2}}}
        << withRoutes(uniformRoutes(0), {{3, 2}, {4, 3}, {5, 1}});
    QTest::newRow("whole tables and single routes")
        << QList<RouteTable>{withRoutes(uniformRoutes(0), {{0, 4}, {15, 4}}), {{15, 1}}}
        << withRoutes(uniformRoutes(0), {{0, 4}, {15, 1}});
}

void tst_CommandQueue::routesWaitingTogetherGoOutAsOneFrame()
{
    QFETCH(QList<RouteTable>, routes);
    QFETCH(RouteTable, table);
    Rig rig;
    QVERIFY(rig.opened);
    AnswerLog log;
    QSignalSpy changes(&rig.state, &MatrixState::routesChanged);
    for (int i = 0; i < routes.size(); ++i)
        rig.queue.route(routes.at(i), client(quint64(i + 1)), log.to(QString::number(i + 1)));
    QVERIFY(log.waitForCount(routes.size()));

    QVERIFY(QTest::qWaitFor([&] { return rig.queue.idle(); }, WaitMs));
    const QList<RouteTable> frames = routeTablesSent(rig.wire());
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames.first(), table);
    QCOMPARE(rig.device.currentRouteTable(), table);
    // Every client answered once, in the order they asked.
    QCOMPARE(log.answers.size(), routes.size());
    for (int i = 0; i < routes.size(); ++i) {
        QCOMPARE(log.answers.at(i).client, QString::number(i + 1));
        QVERIFY(log.answers.at(i).ok);
    }
}

void tst_CommandQueue::aRouteIsNotMergedAcrossAnotherOperation()
{
    Rig rig;
    QVERIFY(rig.opened);
    AnswerLog log;
    rig.queue.route({{0, 1}}, client(1), log.to(QStringLiteral("a")));
    rig.queue.route({{1, 1}}, client(2), log.to(QStringLiteral("b")));
    rig.queue.run(QStringLiteral("between"), text(QStringLiteral("BETWEEN")), client(3), log.to(QStringLiteral("between")));
    rig.queue.route({{0, 3}}, client(1), log.to(QStringLiteral("c")));
    QVERIFY(log.waitForCount(4));
    QCOMPARE(log.clients(), (QStringList{"a", "b", "between", "c"}));

    const QByteArray wire = rig.wire();
    const QList<RouteTable> frames = routeTablesSent(wire);
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(0), withRoutes(uniformRoutes(0), {{0, 1}, {1, 1}}));
    QCOMPARE(frames.at(1), withRoutes(uniformRoutes(0), {{0, 3}, {1, 1}}));
    // The text went out between the two frames.
    const int between = wire.indexOf("BETWEEN");
    CommandBuilder build;
    QVERIFY(between > wire.indexOf(build.routeTableFrame(frames.at(0))));
    QVERIFY(between < wire.indexOf(build.routeTableFrame(frames.at(1))));
}

void tst_CommandQueue::aCommandThatCannotReachTheDeviceFails_data()
{
    QTest::addColumn<bool>("openFirst"); // else no link was ever opened
    QTest::addColumn<QString>("reason");
    QTest::newRow("no link open") << false << "no link is open";
    QTest::newRow("the peer closed the link") << true << "was lost";
}

void tst_CommandQueue::aCommandThatCannotReachTheDeviceFails()
{
    QFETCH(bool, openFirst);
    QFETCH(QString, reason);
    TcpPeer peer;
    protocoladapter device;
    device.setAutoReconnect(false);
    MatrixState state;
    CommandQueue queue(device, state);
    if (openFirst) {
        QVERIFY(device.connectNet(QStringLiteral("127.0.0.1"), QString::number(peer.port())));
        QVERIFY(QTest::qWaitFor([&] { return peer.hasClient(); }, WaitMs));
        peer.dropClient();
        QVERIFY(QTest::qWaitFor([&] { return !device.isConnected(); }, WaitMs));
    }
    AnswerLog log;
    QSignalSpy done(&queue, &CommandQueue::operationDone);
    queue.route({{2, 3}}, client(1), log.to(QStringLiteral("route")));
    queue.run(QStringLiteral("text"), text(QStringLiteral("HELLO")), client(2), log.to(QStringLiteral("text")));
    QVERIFY(log.waitForCount(2));
    QVERIFY(QTest::qWaitFor([&] { return queue.idle(); }, WaitMs));

    QCOMPARE(log.clients(), (QStringList{"route", "text"}));
    for (const Answered &a : qAsConst(log.answers)) {
        QVERIFY(!a.ok);
        QVERIFY2(a.error.contains(reason), qPrintable(a.error));
    }
    QCOMPARE(done.size(), 2);
    QCOMPARE(done.at(0).at(2).toBool(), false);
    // A route that did not go out does not change what the device is taken to show.
    QCOMPARE(device.currentRouteTable(), uniformRoutes(0));
    QCOMPARE(peer.received(), QByteArray());
}

void tst_CommandQueue::aRouteToAnOutputLockedByAnotherSessionIsRefused_data()
{
    QTest::addColumn<quint64>("owner");
    QTest::addColumn<RouteTable>("routes");
    QTest::addColumn<bool>("refused");
    QTest::newRow("locked output, other session") << quint64(7) << RouteTable{{4, 2}} << true;
    QTest::newRow("one locked output among others") << quint64(7) << RouteTable{{1, 2}, {4, 2}, {9, 2}} << true;
    QTest::newRow("locked output, own session") << quint64(1) << RouteTable{{4, 2}} << false;
    QTest::newRow("another output than the locked one") << quint64(7) << RouteTable{{5, 2}} << false;
}

void tst_CommandQueue::aRouteToAnOutputLockedByAnotherSessionIsRefused()
{
    QFETCH(quint64, owner);
    QFETCH(RouteTable, routes);
    QFETCH(bool, refused);
    Rig rig;
    QVERIFY(rig.opened);
    rig.state.setLock(4, owner, QStringLiteral("owner"));
    AnswerLog log;
    rig.queue.route(routes, client(1), log.to(QStringLiteral("route")));
    QVERIFY(log.waitForCount(1));
    QVERIFY(QTest::qWaitFor([&] { return rig.queue.idle(); }, WaitMs));

    QCOMPARE(log.answers.size(), 1);
    QCOMPARE(log.answers.first().ok, !refused);
    const QList<RouteTable> frames = routeTablesSent(rig.wire());
    if (refused) {
        QCOMPARE(log.answers.first().error, QStringLiteral("output 5 is locked by another client"));
        QCOMPARE(frames.size(), 0); // nothing of it reached the device
    } else {
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first(), withRoutes(uniformRoutes(0), routes));
    }
}

// The panel drives the same device directly; a queued operation that comes due during one of the
// panel's pauses waits for its end instead of being refused as busy.
void tst_CommandQueue::thePanelsOwnOperationIsWaitedFor()
{
    Rig rig;
    QVERIFY(rig.opened);
    AnswerLog log;
    QSignalSpy failures(&rig.device, &protocoladapter::sendFailed);
    rig.queue.route({{7, 4}}, client(1), log.to(QStringLiteral("route")));
    // Two frames with a pause after each: the queue's turn comes while it runs.
    QVERIFY(rig.device.setSpliceModel(2, 2, 0, 0));
    QVERIFY(log.answers.isEmpty());
    QVERIFY(log.waitForCount(1));

    QVERIFY2(log.answers.first().ok, qPrintable(log.answers.first().error));
    QCOMPARE(failures.size(), 0);
    const QByteArray wire = rig.wire();
    CommandBuilder build;
    const QByteArray routeFrame = build.routeTableFrame(withRoutes(uniformRoutes(0), {{7, 4}}));
    QVERIFY(wire.indexOf(build.spliceModelFrame(2, 2, 0, 0)) >= 0);
    QVERIFY(wire.indexOf(routeFrame) > wire.indexOf(build.spliceModelFrame(2, 2, 0, 0)));
}

void tst_CommandQueue::pastTheCapAnOperationIsRefusedWithAMessage()
{
    Rig rig;
    QVERIFY(rig.opened);
    AnswerLog log;
    // All queued before the event loop turns: none has run yet. Operations of their own (a route
    // would merge with the ones before it), quick ones: the device's pauses are not the point.
    int ran = 0;
    for (int i = 0; i < ServiceLimits::MaxQueued; ++i)
        rig.queue.run(QStringLiteral("quick"), [&ran](protocoladapter &) { return ++ran > 0; }, client(1),
                      log.to(QStringLiteral("queued")));
    QVERIFY(log.answers.isEmpty());
    rig.queue.run(QStringLiteral("one too many"), text(QStringLiteral("EXTRA")), client(2), log.to(QStringLiteral("extra")));

    QCOMPARE(log.answers.size(), 1);
    QCOMPARE(log.answers.first().client, QStringLiteral("extra"));
    QVERIFY(!log.answers.first().ok);
    QCOMPARE(log.answers.first().error,
             QStringLiteral("the device has %1 operations waiting; try again later").arg(ServiceLimits::MaxQueued));
    // The ones queued before it are all carried out.
    // One operation a turn of the test's event loop, which sleeps between turns.
    QVERIFY(log.waitForCount(1 + ServiceLimits::MaxQueued, 10 * WaitMs));
    for (int i = 1; i < log.answers.size(); ++i)
        QVERIFY(log.answers.at(i).ok);
    QCOMPARE(ran, ServiceLimits::MaxQueued);
    QVERIFY(!rig.wire().contains("EXTRA"));
}

// The cap counts what will go out: routes that arrive together are one frame, however many.
void tst_CommandQueue::manyRoutesAtOnceAreOneFrameNotManyRefusals()
{
    Rig rig;
    QVERIFY(rig.opened);
    AnswerLog log;
    constexpr int Clients = 10, Each = 1000;
    for (int i = 0; i < Clients * Each; ++i)
        rig.queue.route({{i % CommandBuilder::OutputCount, (i / 7) % 5}}, client(quint64(i % Clients + 1)),
                        log.to(QStringLiteral("route")));
    rig.queue.run(QStringLiteral("after"), text(QStringLiteral("AFTER")), client(99), log.to(QStringLiteral("after")));
    QVERIFY(log.waitForCount(Clients * Each + 1));

    for (const Answered &a : qAsConst(log.answers))
        QVERIFY2(a.ok, qPrintable(a.error));
    const QList<RouteTable> frames = routeTablesSent(rig.wire());
    QCOMPARE(frames.size(), 1);
    RouteTable last;
    for (int i = Clients * Each - CommandBuilder::OutputCount; i < Clients * Each; ++i)
        last.insert(i % CommandBuilder::OutputCount, (i / 7) % 5);
    QCOMPARE(frames.first(), last);
}

void tst_CommandQueue::unreadRoutesAreNotOverwritten_data()
{
    QTest::addColumn<RouteTable>("routes");
    QTest::addColumn<bool>("sent");
    RouteTable fifteen = uniformRoutes(1);
    fifteen.remove(15);
    QTest::newRow("one output") << RouteTable{{0, 2}} << false;
    QTest::newRow("every output but the last") << fifteen << false;
    QTest::newRow("every output") << uniformRoutes(3) << true;
}

// A silent device: its routes could not be read, so a frame would also set the outputs a route
// does not name. It is not sent, and the answer names them; a route for every output still goes.
void tst_CommandQueue::unreadRoutesAreNotOverwritten()
{
    QFETCH(RouteTable, routes);
    QFETCH(bool, sent);
    Rig rig(true);
    QVERIFY(rig.opened);
    QVERIFY(!rig.device.lastRouteReplyRead());
    AnswerLog log;
    rig.queue.route(routes, client(1), log.to(QStringLiteral("route")));
    QVERIFY(log.waitForCount(1));

    QCOMPARE(log.answers.first().ok, sent);
    const QList<RouteTable> frames = routeTablesSent(rig.wire());
    if (sent) {
        QCOMPARE(frames, QList<RouteTable>{routes});
        return;
    }
    QVERIFY(frames.isEmpty());
    QVERIFY2(log.answers.first().error.startsWith("the device's routes could not be read, so this would also set outputs "),
             qPrintable(log.answers.first().error));
    QVERIFY(log.answers.first().error.endsWith("16; nothing was sent"));
}

// Bytes written as the device closes the link went into the connection, not into the device:
// the answer says it may not have arrived.
void tst_CommandQueue::aRouteWrittenAsTheLinkDropsIsNotAnsweredDone()
{
    Rig rig;
    QVERIFY(rig.opened);
    AnswerLog log;
    rig.queue.route({{5, 3}}, client(1), log.to(QStringLiteral("route")));
    const QByteArray frame = CommandBuilder().routeTableFrame(withRoutes(uniformRoutes(0), {{5, 3}}));
    QVERIFY(QTest::qWaitFor([&] { return rig.peer.received().contains(frame); }, WaitMs));
    rig.peer.dropClient();
    QVERIFY(log.waitForCount(1));

    QVERIFY(!log.answers.first().ok);
    QVERIFY2(log.answers.first().error.contains("may not have reached the device"), qPrintable(log.answers.first().error));
}

void tst_CommandQueue::aChangeIsToldBeforeItsClientIsAnswered_data()
{
    QTest::addColumn<QString>("kind");   // "route", "operation" (one that fails) or "read"
    QTest::addColumn<quint64>("owner");  // of output 5's lock; 0: unlocked
    QTest::addColumn<int>("told");       // changes told before the answer
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::newRow("a route taken") << "route" << quint64(0) << 1 << true << "";
    QTest::newRow("a route refused for a lock") << "route" << quint64(7) << 1 << false << "output 5 is locked by another client";
    QTest::newRow("an operation the device did not take") << "operation" << quint64(0) << 1 << false
                                                          << "the device did not take it";
    QTest::newRow("a read is no change") << "read" << quint64(0) << 0 << true << "";
}

// The service keeps its record of a change as the queue tells it: a client that heard the
// outcome must find it there, so the telling comes first, refused or not.
void tst_CommandQueue::aChangeIsToldBeforeItsClientIsAnswered()
{
    QFETCH(QString, kind);
    QFETCH(quint64, owner);
    Rig rig;
    QVERIFY(rig.opened);
    if (owner != 0)
        rig.state.setLock(4, owner, QStringLiteral("owner"));
    QList<QJsonObject> changes;
    QList<bool> oks;
    QStringList errors;
    QObject::connect(&rig.queue, &CommandQueue::changeEnded, &rig.queue,
                     [&](const QueueClient &, const QJsonObject &change, bool ok, const QString &error) {
                         changes << change;
                         oks << ok;
                         errors << error;
                     });
    int toldWhenAnswered = -1;
    const CommandQueue::Answer answer = [&](bool, const QString &) { toldWhenAnswered = changes.size(); };
    const QJsonObject sent{{"cmd", "send"}, {"text", "X"}};
    const RouteTable routes{{4, 2}};
    if (kind == QLatin1String("route"))
        rig.queue.route(routes, client(1), answer);
    else if (kind == QLatin1String("operation"))
        rig.queue.run(QStringLiteral("fails"), [](protocoladapter &) { return false; }, client(1), answer, sent);
    else
        rig.queue.run(QStringLiteral("reads"), [](protocoladapter &d) { return d.isConnected(); }, client(1), answer);
    QVERIFY(QTest::qWaitFor([&] { return toldWhenAnswered >= 0; }, WaitMs));

    QTEST(toldWhenAnswered, "told");
    QTEST(int(changes.size()), "told");
    if (changes.isEmpty())
        return;
    QCOMPARE(changes.first(), kind == QLatin1String("route") ? protocoladapter::routeChange(routes) : sent);
    QTEST(oks.first(), "ok");
    QTEST(errors.first(), "error");
}

QTEST_GUILESS_MAIN(tst_CommandQueue)
#include "tst_CommandQueue.moc"
