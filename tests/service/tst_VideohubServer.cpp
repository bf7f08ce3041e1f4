// The Videohub listener of matrixd on the simulated switcher, through real sockets: what a
// controller is told on connecting, its routes, labels and locks, several controllers at once,
// the device going away and coming back, and clients that misbehave.
#include "ControlClient.h"
#include "MatrixdProcess.h"
#include "ScratchDir.h"
#include "SimProcess.h"
#include "VideohubClient.h"

#include "settings/DeviceFacts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Block = VideohubClient::Block;

const QString Routing = QStringLiteral("VIDEO OUTPUT ROUTING:");
const QString Locks = QStringLiteral("VIDEO OUTPUT LOCKS:");
const QString Device = QStringLiteral("VIDEOHUB DEVICE:");
const QString Ack = QStringLiteral("ACK");
// Stands in for a controller on another machine; the service allows 127.0.0.1 alone.
const QHostAddress OtherHost(QStringLiteral("127.0.0.2"));
const QStringList AllowThisHostOnly{QStringLiteral("--allow"), QStringLiteral("127.0.0.1/32")};

// The simulator's route table as its log tells it: "route table: output 8 now shows input 3;
// outputs 1-4, 6 now show input 2" (both counted from 1), applied line by line from all on input 1.
QMap<int, int> simRoutes(const QString &log)
{
    QMap<int, int> table;
    for (int k = 0; k < DeviceFacts::OutputCount; ++k)
        table.insert(k, 0);
    static const QRegularExpression change(QStringLiteral("outputs? ([0-9, -]+) now shows? input (\\d+)"));
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("route table: ")))
            continue;
        for (auto it = change.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            for (const QString &range : m.captured(1).split(QStringLiteral(", "))) {
                const QStringList ends = range.split(QLatin1Char('-'));
                for (int o = ends.first().toInt(); o <= ends.last().toInt(); ++o)
                    table[o - 1] = m.captured(2).toInt() - 1;
            }
        }
    }
    return table;
}

int routeFrames(const QString &log)
{
    return log.count(QLatin1String("route table"));
}

QMap<int, int> asRoutes(const QMap<int, QString> &items)
{
    QMap<int, int> routes;
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        routes.insert(it.key(), it.value().toInt());
    return routes;
}

// What a client learned of the routes from the routing blocks it got, up to one with all outputs.
QMap<int, int> routesLearned(VideohubClient &client, const QMap<int, int> &wanted)
{
    QMap<int, int> learned;
    while (learned != wanted) {
        const Block block = client.nextWith(Routing);
        if (block.header.isEmpty())
            break;
        learned.insert(asRoutes(block.byPort()));
    }
    return learned;
}

} // namespace

class tst_VideohubServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void preludeInOrder();
    void routeReachesDeviceAndEveryClient();
    void requestsRefusedOrIgnored_data();
    void requestsRefusedOrIgnored();
    void burstOfSixteenRoutes();
    void locksAcrossTwoSessions();
    void labelsKeptInTheAliasFile();
    void unnamedPortsReadAsEnglishDefaultsOnEveryListener();
    void pingAnsweredDuringALongDeviceWait();
    void lostDeviceAnnouncedAndRecovered();
    void clientsBeyondTheCapAreClosed();
    void clientThatNeverReadsIsDropped();
    void offTheAllowlistAClientWatchesAndChangesNothing();
    void aFullListenerMakesRoomByClosingTheOldestOffTheAllowlist();

private:
    void startService(const QStringList &simArguments = {}, const QStringList &matrixdArguments = {});
    std::unique_ptr<VideohubClient> connectedClient(const QHostAddress &from = QHostAddress());

    std::unique_ptr<ScratchDir> scratch;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<MatrixdProcess> matrixd;
};

void tst_VideohubServer::init()
{
    scratch = std::make_unique<ScratchDir>();
    QVERIFY(scratch->isValid());
}

void tst_VideohubServer::cleanup()
{
    matrixd.reset();
    sim.reset();
    scratch.reset();
}

void tst_VideohubServer::startService(const QStringList &simArguments, const QStringList &matrixdArguments)
{
    sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + simArguments);
    QVERIFY(sim->waitForListening());
    matrixd = std::make_unique<MatrixdProcess>(MatrixdProcess::testArguments(sim->port(), scratch->path()) + matrixdArguments,
                                               scratch->path());
    QVERIFY2(matrixd->waitForListening(), qPrintable(matrixd->log()));
    QVERIFY2(!matrixd->expectNext(QRegularExpression(QStringLiteral("device link \\S+ up"))).isEmpty(),
             qPrintable(matrixd->log()));
}

std::unique_ptr<VideohubClient> tst_VideohubServer::connectedClient(const QHostAddress &from)
{
    auto client = std::make_unique<VideohubClient>();
    if (!client->connectTo(matrixd->videohubPort(), QHostAddress(QHostAddress::LocalHost), from) || client->prelude().isEmpty())
        return nullptr;
    return client;
}

void tst_VideohubServer::preludeInOrder()
{
    startService();
    VideohubClient client;
    QVERIFY(client.connectTo(matrixd->videohubPort()));
    const QList<Block> prelude = client.prelude();
    QStringList headers;
    for (const Block &b : prelude)
        headers << b.header;
    QCOMPARE(headers, QStringList({"PROTOCOL PREAMBLE:", "VIDEOHUB DEVICE:", "INPUT LABELS:", "OUTPUT LABELS:",
                                   "VIDEO OUTPUT ROUTING:", "VIDEO OUTPUT LOCKS:", "END PRELUDE:"}));
    QCOMPARE(prelude.at(0).items, QStringList{"Version: 2.3"});
    const QStringList device = prelude.at(1).items;
    QVERIFY2(device.contains("Device present: true"), qPrintable(device.join('|')));
    QVERIFY(device.contains("Video inputs: 5"));
    QVERIFY(device.contains("Video outputs: 16"));
    QVERIFY(device.contains("Video processing units: 0"));
    QVERIFY(device.contains("Video monitoring outputs: 0"));
    QVERIFY(device.contains("Serial ports: 0"));
    QCOMPARE(prelude.at(2).byPort().keys(), (QList<int>{0, 1, 2, 3, 4}));
    QCOMPARE(prelude.at(3).byPort().size(), DeviceFacts::OutputCount);
    QCOMPARE(asRoutes(prelude.at(4).byPort()), simRoutes(sim->output()));
    const QMap<int, QString> locks = prelude.at(5).byPort();
    QCOMPARE(locks.size(), DeviceFacts::OutputCount);
    QCOMPARE(QSet<QString>(locks.cbegin(), locks.cend()), QSet<QString>{"U"});
    // Nothing more until something changes; a dump request is answered with the block asked for.
    client.sendBlock(QStringLiteral("OUTPUT LABELS:"));
    QCOMPARE(client.next().header, Ack);
    const Block labels = client.next();
    QCOMPARE(labels.header, QStringLiteral("OUTPUT LABELS:"));
    QCOMPARE(labels.items, prelude.at(3).items);
}

void tst_VideohubServer::routeReachesDeviceAndEveryClient()
{
    startService();
    std::unique_ptr<VideohubClient> clients[3];
    for (auto &c : clients) {
        c = connectedClient();
        QVERIFY(c);
    }
    clients[0]->sendBlock(Routing, {"7 2"});
    QCOMPARE(clients[0]->next().header, Ack);
    QVERIFY(!sim->expectNext(QRegularExpression(QStringLiteral("route table: output 8 now shows input 3"))).isEmpty());
    for (auto &c : clients) {
        const Block block = c->nextWith(Routing);
        // Only what changed.
        QCOMPARE(block.items, QStringList{"7 2"});
    }
    QCOMPARE(simRoutes(sim->output()).value(7), 2);
    QVERIFY(!matrixd->expectNext(QRegularExpression(QStringLiteral("videohub 127\\.0\\.0\\.1:\\d+ .*done"))).isEmpty());
}

void tst_VideohubServer::requestsRefusedOrIgnored_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("answer");
    QTest::newRow("output past the last") << QByteArray("VIDEO OUTPUT ROUTING:\n16 1\n\n") << "NAK";
    QTest::newRow("input past the last") << QByteArray("VIDEO OUTPUT ROUTING:\n3 5\n\n") << "NAK";
    QTest::newRow("not a number") << QByteArray("VIDEO OUTPUT ROUTING:\nthree one\n\n") << "NAK";
    QTest::newRow("split in three reads, CRLF") << QByteArray("VIDEO OUT|PUT ROUTING:\r\n3 |1\r\n\r\n") << "ACK";
    QTest::newRow("unknown block, then a ping") << QByteArray("SERIAL PORT ROUTING:\n0 1\n\nPING:\n\n") << "ACK";
    QTest::newRow("ping") << QByteArray("PING:\n\n") << "ACK";
}

void tst_VideohubServer::requestsRefusedOrIgnored()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, answer);
    startService();
    const std::unique_ptr<VideohubClient> client = connectedClient();
    QVERIFY(client);
    for (const QByteArray &part : request.split('|')) {
        client->send(part);
        QTest::qWait(20);
    }
    QCOMPARE(client->next().header, answer);
    // The one answer only: what comes before the next request's answer is at most the route.
    client->sendBlock(QStringLiteral("PING:"));
    for (Block b = client->next(); b.header != Ack; b = client->next())
        QCOMPARE(b.header, Routing);
}

void tst_VideohubServer::burstOfSixteenRoutes()
{
    startService();
    const std::unique_ptr<VideohubClient> sender = connectedClient();
    const std::unique_ptr<VideohubClient> watcher = connectedClient();
    QVERIFY(sender && watcher);
    const int framesBefore = routeFrames(sim->output());
    QMap<int, int> wanted;
    QByteArray burst;
    for (int k = 0; k < DeviceFacts::OutputCount; ++k) {
        wanted.insert(k, 1 + k % (DeviceFacts::InputCount - 1));
        burst += "VIDEO OUTPUT ROUTING:\n" + QByteArray::number(k) + ' ' + QByteArray::number(wanted.value(k)) + "\n\n";
    }
    // Sixteen blocks in one write: far inside 5 ms.
    sender->send(burst);
    for (int k = 0; k < DeviceFacts::OutputCount; ++k)
        QCOMPARE(sender->nextWith(Ack).header, Ack);
    QCOMPARE(routesLearned(*watcher, wanted), wanted);
    QTRY_COMPARE_WITH_TIMEOUT(simRoutes(sim->output()), wanted, MatrixdProcess::WaitMs);
    const int frames = routeFrames(sim->output()) - framesBefore;
    QVERIFY2(frames == 1 || frames == 2, qPrintable(QStringLiteral("%1 route frames").arg(frames)));
}

void tst_VideohubServer::locksAcrossTwoSessions()
{
    startService();
    const std::unique_ptr<VideohubClient> a = connectedClient();
    const std::unique_ptr<VideohubClient> b = connectedClient();
    QVERIFY(a && b);
    QCOMPARE(a->socket().peerAddress(), b->socket().peerAddress());

    a->sendBlock(Locks, {"3 O", "5 O"});
    QCOMPARE(a->next().header, Ack);
    QMap<int, QString> seenByA, seenByB;
    while (seenByA.size() < 2)
        seenByA.insert(a->nextWith(Locks).byPort());
    while (seenByB.size() < 2)
        seenByB.insert(b->nextWith(Locks).byPort());
    QCOMPARE(seenByA, (QMap<int, QString>{{3, "O"}, {5, "O"}}));
    QCOMPARE(seenByB, (QMap<int, QString>{{3, "L"}, {5, "L"}}));

    // B may neither route nor unlock A's output: ACK and the unchanged state, to B alone.
    const int before = simRoutes(sim->output()).value(3);
    b->sendBlock(Routing, {"3 4"});
    QCOMPARE(b->next().header, Ack);
    QCOMPARE(asRoutes(b->next().byPort()), (QMap<int, int>{{3, before}}));
    b->sendBlock(Locks, {"3 U"});
    QCOMPARE(b->next().header, Ack);
    QCOMPARE(b->next().byPort(), (QMap<int, QString>{{3, "L"}}));
    // A's own route on its locked output goes through; the device never saw B's.
    a->sendBlock(Routing, {"3 2"});
    QVERIFY(!sim->expectNext(QRegularExpression(QStringLiteral("route table: [^\\n]*"))).isEmpty());
    QCOMPARE(simRoutes(sim->output()).value(3), 2);
    QVERIFY(!sim->output().contains(QLatin1String("output 4 now shows input 5")));

    // B forces output 3 open: both see it free.
    b->sendBlock(Locks, {"3 F"});
    QCOMPARE(b->nextWith(Ack).header, Ack);
    QCOMPARE(a->nextWith(Locks).byPort(), (QMap<int, QString>{{3, "U"}}));
    QCOMPARE(b->nextWith(Locks).byPort(), (QMap<int, QString>{{3, "U"}}));
    // A goes: its other lock is freed and B hears of it.
    a->disconnect();
    QCOMPARE(b->nextWith(Locks).byPort(), (QMap<int, QString>{{5, "U"}}));
}

void tst_VideohubServer::labelsKeptInTheAliasFile()
{
    startService();
    const std::unique_ptr<VideohubClient> a = connectedClient();
    const std::unique_ptr<VideohubClient> b = connectedClient();
    QVERIFY(a && b);
    const QString camera = QStringLiteral("Kamera 2 \u2013 \u4e2d");
    a->sendBlock(QStringLiteral("INPUT LABELS:"), {QStringLiteral("1 ") + camera});
    QCOMPARE(a->next().header, Ack);
    for (VideohubClient *c : {a.get(), b.get()})
        QCOMPARE(c->nextWith(QStringLiteral("INPUT LABELS:")).byPort(), (QMap<int, QString>{{1, camera}}));
    a->sendBlock(QStringLiteral("OUTPUT LABELS:"), {"15 Stage left"});
    QCOMPARE(b->nextWith(QStringLiteral("OUTPUT LABELS:")).byPort(), (QMap<int, QString>{{15, "Stage left"}}));
    // Kept at once, and read back by a service started afresh.
    const QString aliases = QString::fromUtf8(scratch->read(QStringLiteral("AliasConfig.ini")));
    QVERIFY2(aliases.contains(camera) && aliases.contains(QLatin1String("Stage left")), qPrintable(aliases));
    a.get()->disconnect();
    b.get()->disconnect();
    QVERIFY(matrixd->stop());
    matrixd = std::make_unique<MatrixdProcess>(MatrixdProcess::testArguments(sim->port(), scratch->path()), scratch->path());
    QVERIFY(matrixd->waitForListening());
    QVERIFY(!matrixd->expectNext(QRegularExpression(QStringLiteral("device link \\S+ up"))).isEmpty());
    VideohubClient fresh;
    QVERIFY(fresh.connectTo(matrixd->videohubPort()));
    const QList<Block> prelude = fresh.prelude();
    QCOMPARE(prelude.size(), 7);
    QCOMPARE(prelude.at(2).byPort().value(1), camera);
    QCOMPARE(prelude.at(3).byPort().value(15), QStringLiteral("Stage left"));
}

// One alias file from an earlier version: a name, an empty one, old stored defaults and a name that
// starts like one. Videohub and the JSON state tell the same names; a name a controller clears
// returns to the default on both.
void tst_VideohubServer::unnamedPortsReadAsEnglishDefaultsOnEveryListener()
{
    QVERIFY(scratch->write(QStringLiteral("AliasConfig.ini"),
                           "[InputAlias]\n1=Camera\n2=\n3=输入通道 3\n4=输入通道 3 left\n5=输入通道 5\n"
                           "[OutputAlias]\n1=输出通道 1\n2=Lobby\n"));
    startService();
    const QMap<int, QString> inputs{{0, "Camera"}, {1, "Input 2"}, {2, "Input 3"}, {3, "输入通道 3 left"}, {4, "4 Channels"}};
    const auto hub = std::make_unique<VideohubClient>();
    QVERIFY(hub->connectTo(matrixd->videohubPort()));
    const QList<Block> prelude = hub->prelude();
    QCOMPARE(prelude.size(), 7);
    QCOMPARE(prelude.at(2).byPort(), inputs);
    QCOMPARE(prelude.at(3).byPort().value(0), QStringLiteral("Output 1"));
    QCOMPARE(prelude.at(3).byPort().value(1), QStringLiteral("Lobby"));
    QCOMPARE(prelude.at(3).byPort().value(15), QStringLiteral("Output 16"));

    ControlClient json;
    QVERIFY(json.connectTcp(matrixd->controlPort()));
    const QJsonObject state = json.takeClass(QStringLiteral("state"));
    QStringList jsonInputs;
    for (const QJsonValue &name : state.value("inputs").toArray())
        jsonInputs << name.toString();
    QCOMPARE(jsonInputs, inputs.values());
    QCOMPARE(state.value("inputNamed").toArray(), (QJsonArray{true, false, false, true, false}));
    QCOMPARE(state.value("inputDefaults").toArray().at(2).toObject().value("zh_TW").toString(), QStringLiteral("輸入 3"));

    hub->sendBlock(QStringLiteral("INPUT LABELS:"), {QStringLiteral("0 ")});
    QCOMPARE(hub->next().header, Ack);
    QCOMPARE(hub->nextWith(QStringLiteral("INPUT LABELS:")).byPort(), (QMap<int, QString>{{0, "Input 1"}}));
    const QJsonObject cleared = json.takeClass(QStringLiteral("label"));
    QCOMPARE(cleared.value("name").toString(), QStringLiteral("Input 1"));
    QCOMPARE(cleared.value("named"), QJsonValue(false));
    // The file holds no stand-in any more; the real names stay byte for byte.
    const QString file = QString::fromUtf8(scratch->read(QStringLiteral("AliasConfig.ini")));
    QVERIFY2(!file.contains(QStringLiteral("输入通道 3\n")) && !file.contains(QStringLiteral("输出通道")), qPrintable(file));
    QVERIFY2(file.contains(QStringLiteral("输入通道 3 left")) && file.contains(QStringLiteral("Lobby")), qPrintable(file));
    QVERIFY2(!file.contains(QStringLiteral("Camera")), qPrintable(file));
}

void tst_VideohubServer::pingAnsweredDuringALongDeviceWait()
{
    // A device that never answers: the network card query waits out its full time.
    startService({QStringLiteral("--silent")});
    const std::unique_ptr<VideohubClient> client = connectedClient();
    QVERIFY(client);
    QTcpSocket control;
    control.connectToHost(QHostAddress::LocalHost, matrixd->controlPort());
    QVERIFY(control.waitForConnected(MatrixdProcess::WaitMs));
    control.write("{\"id\": 1, \"cmd\": \"netcard.get\"}\n");
    QVERIFY(!sim->expectNext(QRegularExpression(QStringLiteral("network card query"))).isEmpty());
    client->sendBlock(QStringLiteral("PING:"));
    QCOMPARE(client->next().header, Ack);
    // The query was still waiting when the ping was answered: no answer to it has come.
    QTest::qWait(0);
    for (const QByteArray &line : control.readAll().split('\n')) {
        const QJsonObject message = QJsonDocument::fromJson(line).object();
        QVERIFY2(!message.contains(QStringLiteral("id")), line.constData());
    }
}

void tst_VideohubServer::lostDeviceAnnouncedAndRecovered()
{
    startService();
    const std::unique_ptr<VideohubClient> client = connectedClient();
    QVERIFY(client);
    const quint16 devicePort = sim->port();
    const int output4 = simRoutes(sim->output()).value(4);
    sim->kill();
    Block device = client->nextWith(Device);
    QCOMPARE(device.items, QStringList{"Device present: false"});
    // A route that cannot reach the device: accepted, then reported back unchanged to its sender.
    client->sendBlock(Routing, {QStringLiteral("4 %1").arg((output4 + 1) % DeviceFacts::InputCount)});
    QCOMPARE(client->next().header, Ack);
    QCOMPARE(asRoutes(client->next().byPort()), (QMap<int, int>{{4, output4}}));
    // A client that comes meanwhile hears that and nothing else.
    VideohubClient late;
    QVERIFY(late.connectTo(matrixd->videohubPort()));
    QCOMPARE(late.next().header, QStringLiteral("PROTOCOL PREAMBLE:"));
    QCOMPARE(late.next().items, QStringList{"Device present: false"});
    QVERIFY(late.pending().isEmpty());

    sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--port"), QString::number(devicePort)});
    QVERIFY(sim->waitForListening());
    // Every block but the preamble again, to both; the late one gets the end of its prelude too.
    device = client->nextWith(Device);
    QVERIFY2(device.items.contains("Device present: true"), qPrintable(device.items.join('|')));
    QStringList headers;
    for (int i = 0; i < 4; ++i)
        headers << client->next().header;
    QCOMPARE(headers, QStringList({"INPUT LABELS:", "OUTPUT LABELS:", "VIDEO OUTPUT ROUTING:", "VIDEO OUTPUT LOCKS:"}));
    QCOMPARE(late.nextWith(Device).items.first(), QStringLiteral("Device present: true"));
    QVERIFY(!late.nextWith(QStringLiteral("END PRELUDE:")).header.isEmpty());
}

void tst_VideohubServer::clientsBeyondTheCapAreClosed()
{
    startService();
    std::vector<std::unique_ptr<VideohubClient>> clients;
    for (int i = 0; i < 64; ++i) {
        clients.push_back(connectedClient());
        QVERIFY(clients.back());
    }
    VideohubClient extra;
    QVERIFY(extra.connectTo(matrixd->videohubPort()));
    QVERIFY(extra.waitForDisconnected());
    QVERIFY(extra.received().isEmpty());
    QVERIFY(!matrixd->expectNext(QRegularExpression(QStringLiteral("refused 127\\.0\\.0\\.1:\\d+ because 64 clients"))).isEmpty());
    // The others go on; one leaving makes room.
    clients.front()->sendBlock(QStringLiteral("PING:"));
    QCOMPARE(clients.front()->next().header, Ack);
    clients.back()->disconnect();
    QVERIFY(!matrixd->expectNext(QRegularExpression(QStringLiteral("videohub 127\\.0\\.0\\.1:\\d+ disconnected"))).isEmpty());
    QVERIFY(connectedClient());
}

void tst_VideohubServer::clientThatNeverReadsIsDropped()
{
    startService();
    const std::unique_ptr<VideohubClient> good = connectedClient();
    QVERIFY(good);
    // A raw socket that asks for the output labels again and again and never reads an answer.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(matrixd->videohubPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    const QByteArray asks = QByteArray("OUTPUT LABELS:\n\n").repeated(1000);
    bool dropped = false;
    for (int i = 0; i < 200 && !dropped; ++i) {
        const bool refused = ::send(fd, asks.constData(), asks.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN;
        dropped = refused || matrixd->log().contains(QLatin1String("does not read"));
        // The well-behaved client is served all along.
        good->sendBlock(QStringLiteral("PING:"));
        QCOMPARE(good->next().header, Ack);
    }
    ::close(fd);
    QVERIFY2(!matrixd->expectNext(QRegularExpression(QStringLiteral("dropped videohub 127\\.0\\.0\\.1:\\d+ because it does not read"))).isEmpty(),
             qPrintable(matrixd->log().right(2000)));
    good->sendBlock(Routing, {"2 3"});
    QCOMPARE(good->next().header, Ack);
    QCOMPARE(good->nextWith(Routing).items, QStringList{"2 3"});
}

// The protocol carries no credentials: a controller from elsewhere hears everything, sees every
// output locked by another, and whatever it sends is answered as a change to a locked output.
void tst_VideohubServer::offTheAllowlistAClientWatchesAndChangesNothing()
{
    startService({}, AllowThisHostOnly);
    VideohubClient watcher;
    QVERIFY(watcher.connectTo(matrixd->videohubPort(), QHostAddress(QHostAddress::LocalHost), OtherHost));
    const QList<Block> prelude = watcher.prelude();
    QCOMPARE(prelude.size(), 7);
    const QMap<int, QString> locks = prelude.at(5).byPort();
    QCOMPARE(locks.size(), DeviceFacts::OutputCount);
    QCOMPARE(QSet<QString>(locks.cbegin(), locks.cend()), QSet<QString>{"L"});
    const std::unique_ptr<VideohubClient> allowed = connectedClient();
    QVERIFY(allowed);
    const QMap<int, QString> allowedLocks = allowed->received().at(5).byPort();
    QCOMPARE(QSet<QString>(allowedLocks.cbegin(), allowedLocks.cend()), QSet<QString>{"U"});

    // A route, a lock and a label: ACK, then what stands, to the watcher alone.
    const int output3 = simRoutes(sim->output()).value(3);
    const int framesBefore = routeFrames(sim->output());
    watcher.sendBlock(Routing, {QStringLiteral("3 %1").arg((output3 + 1) % DeviceFacts::InputCount)});
    QCOMPARE(watcher.next().header, Ack);
    QCOMPARE(asRoutes(watcher.next().byPort()), (QMap<int, int>{{3, output3}}));
    watcher.sendBlock(Locks, {"5 O", "6 F"});
    QCOMPARE(watcher.next().header, Ack);
    QCOMPARE(watcher.next().byPort(), (QMap<int, QString>{{5, "L"}, {6, "L"}}));
    const QString name = prelude.at(3).byPort().value(2);
    watcher.sendBlock(QStringLiteral("OUTPUT LABELS:"), {"2 Taken over"});
    QCOMPARE(watcher.next().header, Ack);
    QCOMPARE(watcher.next().byPort(), (QMap<int, QString>{{2, name}}));
    QVERIFY(!scratch->read(QStringLiteral("AliasConfig.ini")).contains("Taken over"));
    QVERIFY(allowed->pending().isEmpty());

    // The allowed client's changes go through and reach the watcher; its locks stay L to it.
    allowed->sendBlock(Routing, {"7 2"});
    QCOMPARE(allowed->next().header, Ack);
    QCOMPARE(watcher.nextWith(Routing).items, QStringList{"7 2"});
    QCOMPARE(simRoutes(sim->output()).value(7), 2);
    QCOMPARE(routeFrames(sim->output()), framesBefore + 1);
    allowed->sendBlock(Locks, {"9 O"});
    QCOMPARE(allowed->nextWith(Locks).byPort(), (QMap<int, QString>{{9, "O"}}));
    QCOMPARE(watcher.nextWith(Locks).byPort(), (QMap<int, QString>{{9, "L"}}));
    allowed->sendBlock(Locks, {"9 U"});
    QCOMPARE(allowed->nextWith(Locks).byPort(), (QMap<int, QString>{{9, "U"}}));
    QCOMPARE(watcher.nextWith(Locks).byPort(), (QMap<int, QString>{{9, "L"}}));

    // Said once, with the way to allow it; nothing of the kind for the allowed client.
    const QString log = matrixd->log();
    const QString watcherName = QStringLiteral("videohub 127.0.0.2:%1").arg(watcher.socket().localPort());
    QCOMPARE(log.count(QStringLiteral("may watch but not change")), 1);
    QVERIFY2(log.contains(watcherName + QStringLiteral(" may watch but not change the matrix")), qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("--allow")), qPrintable(log));
}

// Clients that cannot prove themselves (here: off the allowlist) cannot keep out one more: the
// oldest of them makes room. The allowed keep their places, and when they fill it, it is full.
void tst_VideohubServer::aFullListenerMakesRoomByClosingTheOldestOffTheAllowlist()
{
    startService({}, AllowThisHostOnly);
    std::vector<std::unique_ptr<VideohubClient>> clients;
    const std::unique_ptr<VideohubClient> firstAllowed = connectedClient();
    QVERIFY(firstAllowed);
    for (int i = 1; i < 64; ++i) {
        clients.push_back(connectedClient(OtherHost));
        QVERIFY2(clients.back(), qPrintable(QString::number(i)));
    }
    // Full: a newcomer from elsewhere takes the oldest unproven client's place, not the allowed one's.
    const quint16 oldestPort = clients.front()->socket().localPort();
    const std::unique_ptr<VideohubClient> newcomer = connectedClient(OtherHost);
    QVERIFY(newcomer);
    QVERIFY(clients.front()->waitForDisconnected());
    QVERIFY(!matrixd->expectNext(QRegularExpression(QStringLiteral("dropped videohub 127\\.0\\.0\\.2:%1 because 64 clients")
                                                        .arg(oldestPort)))
                 .isEmpty());
    QVERIFY(clients.at(1)->isConnected());
    firstAllowed->sendBlock(QStringLiteral("PING:"));
    QCOMPARE(firstAllowed->next().header, Ack);

    // Allowed clients push every unproven one out, one by one, and then the door closes.
    std::vector<std::unique_ptr<VideohubClient>> allowed;
    for (int i = 0; i < 63; ++i) {
        allowed.push_back(connectedClient());
        QVERIFY2(allowed.back(), qPrintable(QString::number(i)));
    }
    QVERIFY(newcomer->waitForDisconnected());
    VideohubClient refused;
    QVERIFY(refused.connectTo(matrixd->videohubPort(), QHostAddress(QHostAddress::LocalHost), OtherHost));
    QVERIFY(refused.waitForDisconnected());
    QVERIFY(refused.received().isEmpty());
    QVERIFY(firstAllowed->isConnected());
}

QTEST_GUILESS_MAIN(tst_VideohubServer)
#include "tst_VideohubServer.moc"
