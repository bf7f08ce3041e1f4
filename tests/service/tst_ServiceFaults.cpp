// What a client, a web page or the device can do to the service without harming it or anyone
// else: a client that leaves before its answer on every transport, a silent device reached
// through every face, an HTTP request sent to the line protocols' ports, and one rule for names
// on every face. An in-process service over the simulator (started with the fault a case needs),
// listening on free loopback ports and a local socket of its own. Clients that go silent, and
// matrixctl that answers the service's ping.
#include "ControlClient.h"
#include "DeviceFrames.h"
#include "MessageLog.h"
#include "ScratchDir.h"
#include "SimProcess.h"
#include "VideohubClient.h"
#include "WatchedProgram.h"
#include "protocol/protocoladapter.h"
#include "service/MatrixService.h"
#include "settings/AliasStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

#include <memory>

namespace {

constexpr int WaitMs = 10000;

enum class Face { ControlTcp, ControlLocal, Http, WebSocket, Videohub };

struct Rig
{
    explicit Rig(const QStringList &simFaults = {}, const ServiceLimits::Silence &silence = {})
        : sim(QStringList{QStringLiteral("--port"), QStringLiteral("0")} + simFaults)
    {
        if (!dir.isValid() || !sim.waitForListening())
            return;
        device.setAutoReconnect(false);
        QObject::connect(&device, &protocoladapter::bytesSent, [this](const QByteArray &bytes) { written += bytes; });
        if (!device.connectNet(QStringLiteral("127.0.0.1"), QString::number(sim.port())))
            return;
        service.state().attachNames(&names);
        ServiceOptions options;
        options.videohubPort = 0;
        options.controlPort = 0;
        options.httpPort = 0;
        options.serveHttp = true;
        options.advertise = false;
        options.pollSeconds = 0;
        options.localSocketName = localPath();
        options.silence = silence;
        ready = service.startListening(options);
    }
    ~Rig() { service.stopListening(); }

    QString localPath() const { return dir.filePath(QStringLiteral("control.sock")); }
    bool waitUntilIdle() { return QTest::qWaitFor([this] { return service.queue().idle(); }, WaitMs); }

    ScratchDir dir;
    SimProcess sim;
    protocoladapter device;
    AliasStore names;
    MatrixService service{device, QStringLiteral("test")};
    QByteArray written; // every byte the device link took
    bool ready = false;
};

// One request through one face, as a client of that face sends it: what it was answered (the
// answer object; for the Videohub face, the blocks that came after the ACK).
class FaceClient
{
public:
    FaceClient(Face face, Rig &rig) : face(face), rig(rig) {}

    bool open()
    {
        switch (face) {
        case Face::ControlTcp: return control.connectTcp(rig.service.controlPort()) && !control.takeClass("state").isEmpty();
        case Face::ControlLocal: return control.connectLocal(rig.localPath()) && !control.takeClass("state").isEmpty();
        case Face::Http: return true; // one connection a request
        case Face::WebSocket: return openWebSocket();
        case Face::Videohub: return videohub.connectTo(rig.service.videohubPort()) && !videohub.prelude().isEmpty();
        }
        return false;
    }

    void send(const QString &cmd, QJsonObject arguments)
    {
        arguments.insert(QStringLiteral("id"), 1);
        arguments.insert(QStringLiteral("cmd"), cmd);
        const QByteArray json = QJsonDocument(arguments).toJson(QJsonDocument::Compact);
        switch (face) {
        case Face::ControlTcp:
        case Face::ControlLocal: control.sendRaw(json + '\n'); return;
        case Face::Http: sendHttp(cmd, json); return;
        case Face::WebSocket: web.sendTextMessage(QString::fromUtf8(json)); return;
        case Face::Videohub: return; // speaks blocks: sendBlock
        }
    }

    QJsonObject answer()
    {
        switch (face) {
        case Face::ControlTcp:
        case Face::ControlLocal: return control.answerTo(1);
        case Face::Http: return httpAnswer();
        case Face::WebSocket: return webAnswer();
        case Face::Videohub: return {};
        }
        return {};
    }

    // Gone at once, without waiting for anything (the control client closes as it goes).
    void leave()
    {
        http.abort();
        web.abort();
        videohub.disconnect();
    }

    VideohubClient videohub;
    ControlClient control;

private:
    bool openWebSocket()
    {
        QObject::connect(&web, &QWebSocket::textMessageReceived, [this](const QString &text) {
            webMessages << QJsonDocument::fromJson(text.toUtf8()).object();
        });
        web.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(rig.service.webPort())));
        return QTest::qWaitFor([this] { return web.state() == QAbstractSocket::ConnectedState; }, WaitMs)
               && QTest::qWaitFor([this] { return !webMessages.isEmpty(); }, WaitMs);
    }

    void sendHttp(const QString &cmd, const QByteArray &body)
    {
        http.connectToHost(QHostAddress(QHostAddress::LocalHost), rig.service.webPort());
        if (!http.waitForConnected(WaitMs))
            return;
        http.write(QStringLiteral("POST /api/%1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                  "Content-Length: %2\r\n\r\n")
                       .arg(cmd)
                       .arg(body.size())
                       .toLatin1()
                   + body);
    }

    QJsonObject httpAnswer()
    {
        QByteArray response;
        (void)QTest::qWaitFor([&] { // an answer that never came is an empty object
            response += http.readAll();
            const int head = response.indexOf("\r\n\r\n");
            return head >= 0 && response.indexOf('\n', head + 4) >= 0;
        },
                        WaitMs);
        return QJsonDocument::fromJson(response.mid(response.indexOf("\r\n\r\n") + 4).trimmed()).object();
    }

    QJsonObject webAnswer()
    {
        QJsonObject found;
        (void)QTest::qWaitFor([&] { // an answer that never came is an empty object
            for (const QJsonObject &m : qAsConst(webMessages)) {
                if (m.value(QStringLiteral("id")).toInt() == 1) {
                    found = m;
                    return true;
                }
            }
            return false;
        },
                        WaitMs);
        return found;
    }

    Face face;
    Rig &rig;
    QTcpSocket http;
    QWebSocket web;
    QList<QJsonObject> webMessages;
};

void addJsonFaces()
{
    QTest::addColumn<Face>("face");
    QTest::newRow("control port") << Face::ControlTcp;
    QTest::newRow("local socket") << Face::ControlLocal;
    QTest::newRow("HTTP") << Face::Http;
    QTest::newRow("WebSocket") << Face::WebSocket;
}

QJsonObject route(int input, int output)
{
    return {{QStringLiteral("input"), input}, {QStringLiteral("outputs"), QJsonArray{output}}};
}

} // namespace

Q_DECLARE_METATYPE(Face)

// matrixctl running on against the service, its output (standard output and error) read as it comes.
class CtlWatch : public WatchedProgram
{
public:
    explicit CtlWatch(const QStringList &arguments) : WatchedProgram(WaitMs)
    {
        start(QCoreApplication::applicationDirPath() + QStringLiteral("/matrixctl"), arguments, QProcess::MergedChannels);
    }
};

class tst_ServiceFaults : public QObject
{
    Q_OBJECT

private slots:
    void aClientLeavingBeforeItsStatusAnswerHarmsNoOne_data();
    void aClientLeavingBeforeItsStatusAnswerHarmsNoOne();
    void aSilentDeviceKeepsWhatARouteDoesNotName_data();
    void aSilentDeviceKeepsWhatARouteDoesNotName();
    void anHttpRequestToALinePortIsRefused_data();
    void anHttpRequestToALinePortIsRefused();
    void namesFollowOneRuleOnEveryFace_data();
    void namesFollowOneRuleOnEveryFace();
    void malformedDeviceInputIsRefusedAndNothingSent_data();
    void malformedDeviceInputIsRefusedAndNothingSent();
    void aSilentVideohubClientIsDroppedWhileOneThatPingsStays();
    void matrixctlWatchAnswersTheServicePingAndStays();
};

void tst_ServiceFaults::aClientLeavingBeforeItsStatusAnswerHarmsNoOne_data()
{
    addJsonFaces();
}

// The device takes its time over each reply: the client is gone when the answer is ready.
void tst_ServiceFaults::aClientLeavingBeforeItsStatusAnswerHarmsNoOne()
{
    QFETCH(Face, face);
    Rig rig({QStringLiteral("--delay"), QStringLiteral("150")});
    QVERIFY(rig.ready);
    {
        FaceClient leaving(face, rig);
        QVERIFY(leaving.open());
        leaving.send(QStringLiteral("status"), {});
        QVERIFY(QTest::qWaitFor([&] { return !rig.service.queue().idle(); }, WaitMs));
        leaving.leave();
    }
    QVERIFY(rig.waitUntilIdle());
    QTest::qWait(200); // the answer's own pause

    // The service is whole and answers the next client.
    FaceClient staying(Face::ControlTcp, rig);
    QVERIFY(staying.open());
    staying.send(QStringLiteral("status"), {});
    const QJsonObject answer = staying.answer();
    QVERIFY2(answer.value("ok").toBool(), QJsonDocument(answer).toJson());
    QVERIFY(answer.value("routesRead").toBool());
}

void tst_ServiceFaults::aSilentDeviceKeepsWhatARouteDoesNotName_data()
{
    addJsonFaces();
    QTest::newRow("Videohub") << Face::Videohub;
}

// A device that does not answer the status read: a route of one output would carry the fifteen
// others as the service last knew them, which it never read. Nothing goes out, and the client
// learns why (a Videohub client sees the route unchanged).
void tst_ServiceFaults::aSilentDeviceKeepsWhatARouteDoesNotName()
{
    QFETCH(Face, face);
    Rig rig({QStringLiteral("--silent")});
    QVERIFY(rig.ready);
    QVERIFY(!rig.device.lastRouteReplyRead());
    FaceClient client(face, rig);
    QVERIFY(client.open());
    rig.written.clear();

    if (face == Face::Videohub) {
        client.videohub.sendBlock(QStringLiteral("VIDEO OUTPUT ROUTING:"), {QStringLiteral("0 3")});
        QCOMPARE(client.videohub.next().header, QStringLiteral("ACK"));
        const VideohubClient::Block unchanged = client.videohub.nextWith(QStringLiteral("VIDEO OUTPUT ROUTING:"));
        QCOMPARE(unchanged.byPort().value(0), QStringLiteral("0"));
    } else {
        client.send(QStringLiteral("route"), route(4, 1));
        const QJsonObject answer = client.answer();
        QVERIFY(!answer.value("ok").toBool());
        QVERIFY2(answer.value("error").toString().contains("could not be read"), QJsonDocument(answer).toJson());
    }
    QVERIFY(rig.waitUntilIdle());
    QVERIFY(routeTablesSent(rig.written).isEmpty());
    QCOMPARE(rig.service.state().routes().value(0), 0);
    if (face == Face::Videohub)
        return;
    // "One by one" sets four outputs and carries the twelve others the same way.
    FaceClient again(face, rig);
    QVERIFY(again.open());
    again.send(QStringLiteral("one-by-one"), {});
    const QJsonObject answer = again.answer();
    QVERIFY2(answer.value("error").toString().contains("would also set outputs 5, 6"), QJsonDocument(answer).toJson());
    QVERIFY(rig.waitUntilIdle());
    QVERIFY(routeTablesSent(rig.written).isEmpty());
}

void tst_ServiceFaults::anHttpRequestToALinePortIsRefused_data()
{
    QTest::addColumn<bool>("videohub");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("Videohub port") << true << QByteArray("VIDEO OUTPUT ROUTING:\n2 1\n\n");
    QTest::newRow("control port") << false << QByteArray("{\"id\":1,\"cmd\":\"route\",\"input\":2,\"outputs\":[3]}\n");
}

// What any web page's script can send to a loopback port (a no-cors POST of plain text): its body
// lines are never read as commands, and the client is closed.
void tst_ServiceFaults::anHttpRequestToALinePortIsRefused()
{
    QFETCH(bool, videohub);
    QFETCH(QByteArray, body);
    Rig rig;
    QVERIFY(rig.ready);
    QTcpSocket page;
    page.connectToHost(QHostAddress(QHostAddress::LocalHost), videohub ? rig.service.videohubPort() : rig.service.controlPort());
    QVERIFY(page.waitForConnected(WaitMs));
    page.write("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://example.com\r\nContent-Type: text/plain\r\n"
               "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray answer;
    QVERIFY(QTest::qWaitFor([&] {
        answer += page.readAll();
        return page.state() == QAbstractSocket::UnconnectedState;
    },
                            WaitMs));
    answer += page.readAll();

    QVERIFY2(answer.contains("HTTP/1.1 400"), answer);
    QTest::qWait(200);
    QVERIFY(rig.service.queue().idle());
    QVERIFY(routeTablesSent(rig.written).isEmpty());
    QCOMPARE(rig.service.state().routes().value(2), 0);
}

void tst_ServiceFaults::namesFollowOneRuleOnEveryFace_data()
{
    QTest::addColumn<Face>("face");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    const QList<QPair<const char *, Face>> faces{{"control", Face::ControlTcp}, {"Videohub", Face::Videohub}};
    for (const auto &f : faces) {
        QTest::addRow("%s, beyond the BMP", f.first) << f.second << QStringLiteral("📺 Lobby 𠀀") << true;
        QTest::addRow("%s, 64 characters", f.first) << f.second << QString(64, QChar('x')) << true;
        QTest::addRow("%s, 65 characters", f.first) << f.second << QString(65, QChar('x')) << false;
        QTest::addRow("%s, escape", f.first) << f.second << QStringLiteral("a\x1b[2Jb") << false;
        QTest::addRow("%s, bell", f.first) << f.second << QStringLiteral("ring\a") << false;
        QTest::addRow("%s, direction override", f.first) << f.second << QStringLiteral("abc\u202Efed") << false;
    }
}

// A name is taken (kept in the file and announced) or refused the same way on every face; one
// refused leaves the name as it was.
void tst_ServiceFaults::namesFollowOneRuleOnEveryFace()
{
    QFETCH(Face, face);
    QFETCH(QString, name);
    QFETCH(bool, taken);
    Rig rig;
    QVERIFY(rig.ready);
    ControlClient watcher;
    QVERIFY(watcher.connectTcp(rig.service.controlPort()));
    QVERIFY(!watcher.takeClass("state").isEmpty());
    FaceClient client(face, rig);
    QVERIFY(client.open());
    const QString before = rig.service.state().outputName(2);

    if (face == Face::Videohub) {
        client.videohub.sendBlock(QStringLiteral("OUTPUT LABELS:"), {QStringLiteral("2 ") + name});
        QCOMPARE(client.videohub.next().header, QStringLiteral("ACK"));
        if (!taken)
            QCOMPARE(client.videohub.nextWith(QStringLiteral("OUTPUT LABELS:")).byPort().value(2), before);
    } else {
        client.send(QStringLiteral("label.set"), {{"kind", "output"}, {"port", 3}, {"name", name}});
        const QJsonObject answer = client.answer();
        QCOMPARE(answer.value("ok").toBool(), taken);
    }
    const QJsonObject announced = watcher.takeClass("label", taken ? WaitMs : 300);
    QCOMPARE(announced.isEmpty(), !taken);
    QCOMPARE(rig.service.state().outputName(2), taken ? name : before);
    if (taken) { // whole in the file, as a restart reads it
        QFile file(rig.dir.filePath(QString::fromLatin1(AliasStore::FileName)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(name.toUtf8()));
    }
}

void tst_ServiceFaults::malformedDeviceInputIsRefusedAndNothingSent_data()
{
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<QByteArray>("sent"); // nothing when empty
    QTest::newRow("hex with a letter that is none") << "send-hex" << QJsonObject{{"hex", "zz1"}} << QByteArray();
    QTest::newRow("hex with an odd digit") << "send-hex" << QJsonObject{{"hex", "C53"}} << QByteArray();
    QTest::newRow("hex, unbroken pairs") << "send-hex" << QJsonObject{{"hex", "c53a"}} << QByteArray("\xC5\x3A");
    QTest::newRow("hex, spaced") << "send-hex" << QJsonObject{{"hex", "C5 3A 3"}} << QByteArray("\xC5\x3A\x03");
    QTest::newRow("card address with a newline")
        << "netcard.set" << QJsonObject{{"ip", "192.0.2.20\nHWC"}, {"mask", "255.255.255.0"}, {"gateway", "192.0.2.1"}}
        << QByteArray();
    QTest::newRow("card mask out of range")
        << "netcard.set" << QJsonObject{{"ip", "192.0.2.20"}, {"mask", "255.255.256.0"}, {"gateway", "192.0.2.1"}}
        << QByteArray();
}

void tst_ServiceFaults::malformedDeviceInputIsRefusedAndNothingSent()
{
    QFETCH(QString, cmd);
    QFETCH(QJsonObject, arguments);
    QFETCH(QByteArray, sent);
    Rig rig;
    QVERIFY(rig.ready);
    FaceClient client(Face::ControlTcp, rig);
    QVERIFY(client.open());
    rig.written.clear();
    client.send(cmd, arguments);
    const QJsonObject answer = client.answer();
    QVERIFY(rig.waitUntilIdle());

    QCOMPARE(answer.value("ok").toBool(), !sent.isEmpty());
    QCOMPARE(rig.written, sent);
    if (sent.isEmpty())
        QVERIFY(answer.value("refused").toBool());
}

// A controller pings every 15 s; one that sends nothing for longer is stopped or gone (its
// machine switched off without a word), and its place is given back.
void tst_ServiceFaults::aSilentVideohubClientIsDroppedWhileOneThatPingsStays()
{
    ServiceLimits::Silence silence;
    silence.videohubMs = 600;
    Rig rig({}, silence);
    QVERIFY(rig.ready);
    MessageLog log;
    VideohubClient pinging, silent;
    QVERIFY(pinging.connectTo(rig.service.videohubPort()) && !pinging.prelude().isEmpty());
    QVERIFY(silent.connectTo(rig.service.videohubPort()) && !silent.prelude().isEmpty());
    const QString silentName = QStringLiteral("videohub 127.0.0.1:%1").arg(silent.socket().localPort());
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < 4 * silence.videohubMs) {
        pinging.sendBlock(QStringLiteral("PING:"));
        QCOMPARE(pinging.nextWith(QStringLiteral("ACK")).header, QStringLiteral("ACK"));
        QTest::qWait(silence.videohubMs / 3);
    }
    QVERIFY(silent.waitForDisconnected(0));
    QVERIFY(pinging.isConnected());
    const QStringList drops = log.startingWith(QStringLiteral("dropped ") + silentName);
    QCOMPARE(drops.size(), 1);
    QVERIFY2(drops.first().endsWith(QLatin1String("because it sent nothing for 600 ms")), qPrintable(drops.first()));
    QVERIFY(log.startingWith(QStringLiteral("dropped videohub 127.0.0.1:%1").arg(pinging.socket().localPort())).isEmpty());
}

// matrixctl watch says nothing for as long as nothing changes; the service's ping finds it there
// all the same, and it goes on showing the changes.
void tst_ServiceFaults::matrixctlWatchAnswersTheServicePingAndStays()
{
    ServiceLimits::Silence silence;
    silence.controlMs = 300;
    silence.controlAnswerMs = 1000;
    Rig rig({}, silence);
    QVERIFY(rig.ready);
    MessageLog log;
    CtlWatch watch({QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(rig.service.controlPort()), QStringLiteral("watch")});
    QVERIFY(!watch.expectNext(QRegularExpression(QStringLiteral("state: [^\n]*\n"))).isEmpty());
    ControlClient silent; // the same wait, answering nothing
    QVERIFY(silent.connectTcp(rig.service.controlPort()));
    const QString silentPeer = silent.serviceName().section(QLatin1Char(' '), 1);
    QVERIFY(!silent.takeClass(QStringLiteral("ping")).isEmpty());
    QVERIFY(silent.waitForDisconnected());
    QTest::qWait(3 * (silence.controlMs + silence.controlAnswerMs) / 2);

    ControlClient other;
    QVERIFY(other.connectTcp(rig.service.controlPort()) && !other.takeClass(QStringLiteral("state")).isEmpty());
    other.request(1, QStringLiteral("route"), {{"input", 3}, {"outputs", QJsonArray{6}}});
    QVERIFY(other.answerTo(1).value(QStringLiteral("ok")).toBool());
    QVERIFY(!watch.expectNext(QRegularExpression(QStringLiteral("routes [^\\n]*: 6( \\([^)]*\\))?←3"))).isEmpty());
    QVERIFY2(!watch.output().contains(QLatin1String("ping")), qPrintable(watch.output()));
    const QStringList drops = log.startingWith(QStringLiteral("dropped 127.0.0.1:"));
    QCOMPARE(drops.size(), 1); // the silent client alone
    QVERIFY2(drops.first().startsWith(QStringLiteral("dropped %1 because it did not answer a ping within 1 s")
                                          .arg(silentPeer)),
             qPrintable(drops.first()));
    QVERIFY(watch.stop());
}

QTEST_GUILESS_MAIN(tst_ServiceFaults)
#include "tst_ServiceFaults.moc"
