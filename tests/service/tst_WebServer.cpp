// The web port against the real simulator: a WebSocket client gets the state first and answers by
// id, every change as it is announced; the HTTP API answers with the same objects and a status
// that tells refused from device failure; off the loopback address nothing is served without the
// token; another site's page is refused; the client cap and the message limit hold. The cases
// share one simulator and service and run in the order declared; the last one ends the simulator.
#include "MessageLog.h"
#include "ScratchDir.h"
#include "SimProcess.h"
#include "protocol/protocoladapter.h"
#include "service/MatrixService.h"
#include "service/ServiceLimits.h"
#include "service/WebServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Upper bound, in milliseconds, for every wait in the suite; a wait that runs this long fails its
// case.
constexpr int WaitMs = 10000;
// Set as the web token of the shared service by each case that builds its own WebServer, so no
// case depends on which ran before it. The "wrong" row of offLoopbackNeedsTheToken keeps its
// length and changes only its last byte.
const QByteArray Token("web-suite-token-0123456789abcdef");

// The outcome of one request through http(); a reply that does not finish within WaitMs gives
// status 0 and an empty body.
struct HttpResult
{
    int status = 0;
    QByteArray body;
    // A body that is not a JSON object gives an empty object, so later value() lookups are
    // undefined and the toBool(true) defaults in the cases fail rather than pass.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// One WebSocket client that keeps every message it was sent.
class WsClient
{
public:
    // The origin goes into the handshake's Origin header; otherSitesPagesAreRefused passes a
    // foreign one. Each text message is parsed and kept, and text that is not JSON is kept as an
    // empty object, so the index seen still lines up with the order of arrival.
    explicit WsClient(const QString &origin = QString()) : socket(origin)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            inbox << QJsonDocument::fromJson(text.toUtf8()).object();
        });
    }
    // Returns as soon as the socket either connects or is closed, so a refused handshake fails at
    // once instead of after the whole WaitMs. Both connections are removed before returning
    // because they capture the local ended by reference, and a later disconnect would otherwise
    // write to a dead stack slot.
    bool open(const QUrl &url)
    {
        bool ended = false;
        const auto connected = QObject::connect(&socket, &QWebSocket::connected, [&ended] { ended = true; });
        const auto closed = QObject::connect(&socket, &QWebSocket::disconnected, [&ended] { ended = true; });
        socket.open(url);
        const bool settled = QTest::qWaitFor([&ended] { return ended; }, WaitMs);
        QObject::disconnect(connected);
        QObject::disconnect(closed);
        // Waiting can end on the disconnect, so only the state tells whether the handshake was
        // accepted.
        return settled && socket.state() == QAbstractSocket::ConnectedState;
    }
    void send(const QJsonObject &request)
    {
        // Each request goes out as one compact text message.
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    }
    // The first message received, from the start or after the one before, that has key == value.
    QJsonObject waitFor(const QString &key, const QJsonValue &value)
    {
        // Every message looked at is passed over for good, matching or not. For example, with an
        // inbox of [state, routes, answer id 7], waitFor("id", 7) leaves seen at 3, and a later
        // waitFor("class", "routes") will not find that routes message. On a timeout it returns an
        // empty object, which the cases check with isEmpty().
        QJsonObject found;
        const auto look = [&] {
            for (; seen < inbox.size(); ++seen) {
                if (inbox.at(seen).value(key) == value) {
                    // The post-increment moves seen past the match as well, so the same message is
                    // not found twice.
                    found = inbox.at(seen++);
                    return true;
                }
            }
            return false;
        };
        return QTest::qWaitFor(look, WaitMs) ? found : QJsonObject();
    }

    // The fields are public so that cases can close the socket, read the inbox or check state
    // directly.
    QWebSocket socket;
    QList<QJsonObject> inbox;
    // The index of the first message that waitFor has not yet looked at.
    int seen = 0;
};

// One masked text frame as a browser sends it (RFC 6455, 5.2), for a client that speaks the
// protocol over a plain socket so that it can stop reading.
QByteArray maskedTextFrame(const QByteArray &payload)
{
    // The 7-bit length field of the second byte holds at most 125; longer payloads need the
    // extended length forms, which this does not write.
    Q_ASSERT(payload.size() < 126);
    const char mask[4] = {0x12, 0x34, 0x56, 0x78};
    QByteArray frame;
    // 0x81 sets FIN and the text opcode; the second byte sets the mask bit and the length. For
    // example, {"cmd":"state"} is 15 bytes, so the second byte is 0x8F, followed by the four mask
    // bytes.
    frame.append(char(0x81)).append(char(0x80 | payload.size())).append(mask, 4);
    for (int k = 0; k < payload.size(); ++k)
        frame.append(char(payload.at(k) ^ mask[k % 4]));
    return frame;
}

// The status codes of the HTTP responses in text, in order, separated by spaces.
QByteArray statusCodes(const QByteArray &text)
{
    // Any "HTTP/1.1 " followed by three digits and a space counts as a status line. For example,
    // "HTTP/1.1 200 OK ... HTTP/1.1 404 Not Found" gives "200 404".
    QByteArrayList codes;
    const QRegularExpression status(QStringLiteral("HTTP/1\\.1 (\\d{3}) "));
    for (auto match = status.globalMatch(QString::fromLatin1(text)); match.hasNext();)
        codes << match.next().captured(1).toLatin1();
    return codes.join(' ');
}

// It has no Connection: close, so under HTTP/1.1 the connection stays open after the answer, and
// repeated copies pipeline on one connection.
const QByteArray PageRequest("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
// A minimal upgrade to /ws without an Origin header, for raw sockets that speak the protocol by
// hand.
const QByteArray WebSocketHandshake("GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");

} // namespace

// initTestCase sets up the simulator, device and service that all cases share. Cases that need
// other limits, another address or a known client count build a WebServer of their own on that
// same service.
class tst_WebServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void webSocketGetsTheStateFirst();
    void routeIsAnsweredByIdAndAnnouncedToAll();
    void badRequestsAreAnsweredNamingWhy_data();
    void badRequestsAreAnsweredNamingWhy();
    void httpApi_data();
    void httpApi();
    void httpRouteReachesTheDevice();
    void outputLockedByAnotherClientIsRefused();
    void offLoopbackNeedsTheToken_data();
    void offLoopbackNeedsTheToken();
    void offLoopbackWebSocketNeedsTheToken();
    void otherSitesPagesAreRefused();
    void clientCapHolds();
    void oversizedMessageDropsTheClient();
    void clientThatDoesNotReadIsDropped();
    void pipelinedWebSocketClientThatReadsGetsEveryAnswer();
    void closesMadeByQtWebSocketsAreLogged();
    void unmaskedClientFramesAreRefused();
    void httpRequestsInPieces_data();
    void httpRequestsInPieces();
    void pipelinedHttpClientThatReadsGetsEveryAnswer();
    void pipelinedHttpClientThatDoesNotReadIsHeldAndDropped();
    void lostDeviceIsAnnouncedAndAnswered503();
    void aWebSocketWhosePongDoesNotComeIsDropped();
    void anUnfinishedHeaderIsAnswered408AndClosed_data();
    void anUnfinishedHeaderIsAnswered408AndClosed();
    void unfinishedHeadersDoNotKeepOutARequest();
    void cleanupTestCase();

private:
    // A port of 0 means the shared service's web port.
    QUrl url(const QString &path, quint16 port = 0, const QString &host = QStringLiteral("127.0.0.1")) const;
    HttpResult http(const QByteArray &method, const QUrl &url, const QByteArray &body = QByteArray(),
                    const QList<QPair<QByteArray, QByteArray>> &headers = {});
    static QTcpSocket *servedSocket(const WebServer &server, const QTcpSocket &client);

    // Holds the local control socket, so runs on the same machine do not clash over its name.
    ScratchDir dir;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<protocoladapter> device;
    std::unique_ptr<MatrixService> service;
    // Shared by every http() call, including those made to the servers that cases build
    // themselves.
    QNetworkAccessManager manager;
};

// Order matters: the simulator must listen before the device connects, and the device must be
// connected before the service wraps it. Port 0 everywhere lets the system choose free ports, and
// webPort() is read back afterwards.
void tst_WebServer::initTestCase()
{
    QVERIFY(dir.isValid());
    sim.reset(new SimProcess({"--port", "0"}));
    QVERIFY(sim->waitForListening());
    device.reset(new protocoladapter);
    QVERIFY(device->connectNet(QStringLiteral("127.0.0.1"), QString::number(sim->port())));
    service.reset(new MatrixService(*device, QStringLiteral("suite")));
    ServiceOptions options;
    options.videohubPort = 0;
    options.controlPort = 0;
    options.serveHttp = true;
    options.httpPort = 0;
    options.localSocketName = dir.filePath("control.sock");
    // On failure the service's own error list becomes the message.
    QVERIFY2(service->startListening(options), qPrintable(service->errors().join("; ")));
    QVERIFY(service->webPort() != 0);
}

// Browsers (and QWebSocket) answer a ping by themselves; a peer whose pong does not come is
// stopped, or its machine is gone without a word.
void tst_WebServer::aWebSocketWhosePongDoesNotComeIsDropped()
{
    // A server of its own, so that the short silence limits below apply only here.
    service->access().setWebToken(Token);
    WebServer server(*service);
    // A WebSocket quiet for 300 ms is pinged and has 1 s to answer; the 1 s is where the "within 1
    // s" of the expected log line comes from.
    ServiceLimits::Silence silence;
    silence.webSocketMs = 300;
    silence.webSocketAnswerMs = 1000;
    server.setSilence(silence);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    MessageLog log;
    WsClient answering;
    QVERIFY(answering.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(server.serverPort()))));
    // A raw socket answers nothing, so its pong never comes.
    QTcpSocket stopped; // the handshake, then nothing at all
    stopped.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(stopped.waitForConnected(WaitMs));
    stopped.write(WebSocketHandshake);
    // Taken while still connected, to match the port named in the drop line.
    const quint16 stoppedPort = stopped.localPort();
    // Both clients must be counted first, so the drop that follows is of an accepted WebSocket and
    // not of a failed handshake.
    QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), 2, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(stopped.state(), QAbstractSocket::UnconnectedState, WaitMs);
    QCOMPARE(server.clientCount(), 1);
    QCOMPARE(log.startingWith(QStringLiteral("dropped web ")),
             QStringList{QStringLiteral("dropped web 127.0.0.1:%1 because it did not answer a ping within 1 s").arg(stoppedPort)});
    // Pinged all along, it answered every time.
    QTest::qWait(silence.webSocketMs + silence.webSocketAnswerMs);
    QCOMPARE(answering.socket.state(), QAbstractSocket::ConnectedState);
    // The kept client is still served; ping here is a service command answered by id, not a
    // protocol ping.
    answering.send({{"id", 5}, {"cmd", "ping"}});
    QCOMPARE(answering.waitFor("id", 5).value("ok"), QJsonValue(true));
    QCOMPARE(log.startingWith(QStringLiteral("dropped web ")).size(), 1);
}

// Whether it sends nothing, stops halfway or sends a byte now and then, a request whose header is
// not whole in time is answered why and closed.
void tst_WebServer::anUnfinishedHeaderIsAnswered408AndClosed_data()
{
    // The rows cover a connection that sends nothing, a header missing its closing blank line, and
    // a whole header sent one byte every 100 ms. At that pace, PageRequest's 35 bytes would take
    // 3.5 s, far past the 0.5 s limit.
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("paceMs"); // 0: all at once
    QTest::newRow("nothing") << QByteArray() << 0;
    QTest::newRow("a header cut short") << QByteArray("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n") << 0;
    QTest::newRow("a byte now and then") << PageRequest << 100;
}

void tst_WebServer::anUnfinishedHeaderIsAnswered408AndClosed()
{
    QFETCH(QByteArray, sent);
    QFETCH(int, paceMs);
    service->access().setWebToken(Token);
    WebServer server(*service);
    ServiceLimits::Silence silence;
    silence.httpHeaderMs = 500;
    server.setSilence(silence);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    MessageLog log;
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(client.waitForConnected(WaitMs));
    const quint16 clientPort = client.localPort();
    QByteArray received;
    int written = 0;
    // The blank line followed by "{" marks a whole response header with a JSON body behind it, so
    // the check is not passed by a partly received reply.
    const auto answered = [&] {
        received += client.readAll();
        return received.contains("\r\n\r\n{");
    };
    // Sent all at once, written is set to the full size so the paced loop below does nothing.
    if (paceMs == 0) {
        client.write(sent);
        written = sent.size();
    }
    // The loop stops writing as soon as the answer is in, so written tells how much of the header
    // was sent before the refusal.
    for (; written < sent.size() && !answered(); ++written) {
        client.write(sent.mid(written, 1));
        QTest::qWait(paceMs);
    }
    QTRY_VERIFY_WITH_TIMEOUT(answered(), WaitMs);
    QVERIFY2(received.startsWith("HTTP/1.1 408 "), received.constData());
    QVERIFY2(received.contains("the request's header did not come whole within 0.5 s"), received.constData());
    // In the paced row, the refusal must have come before the last byte went out.
    QVERIFY2(written < sent.size() || paceMs == 0, "the header came whole before it was refused");
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), 0, WaitMs);
    // Exactly one close is logged for this client, and it names the reason.
    const QStringList closes = log.startingWith(QStringLiteral("closed http 127.0.0.1:%1 ").arg(clientPort));
    QCOMPARE(closes.size(), 1);
    QVERIFY2(closes.first().endsWith(QLatin1String("did not come whole within 0.5 s")), qPrintable(closes.first()));
}

// Connections that never finish a request keep their places only until someone needs one: the
// oldest of them makes room (the header limit is far off here).
void tst_WebServer::unfinishedHeadersDoNotKeepOutARequest()
{
    // Here the default silence is kept, so the header limit never ends the held connections during
    // the case.
    service->access().setWebToken(Token);
    WebServer server(*service);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    MessageLog log;
    std::vector<std::unique_ptr<QTcpSocket>> holders;
    // Fills every place with a header missing its closing blank line. Each connect is awaited in
    // turn so that the order of acceptance, and with it which connection is oldest, is known.
    for (int k = 0; k < ServiceLimits::MaxClients; ++k) {
        holders.emplace_back(new QTcpSocket);
        holders.back()->connectToHost(QHostAddress::LocalHost, server.serverPort());
        // The service accepts in this thread's event loop: it must turn meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(holders.back()->state(), QAbstractSocket::ConnectedState, WaitMs);
        holders.back()->write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), ServiceLimits::MaxClients, WaitMs);
    const quint16 oldestPort = holders.front()->localPort();
    // One connection more than the cap: the service must close the oldest holder to serve it. The
    // expected log text below names 64 as the number connected.
    const HttpResult state = http("GET", url("/api/state", server.serverPort()));
    QCOMPARE(state.status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(holders.front()->state(), QAbstractSocket::UnconnectedState, WaitMs);
    // Only one holder makes room; the second oldest stays connected.
    QCOMPARE(holders.at(1)->state(), QAbstractSocket::ConnectedState);
    const QStringList closes = log.startingWith(QStringLiteral("closed http "));
    QCOMPARE(closes.size(), 1);
    QVERIFY2(closes.first().startsWith(QStringLiteral("closed http 127.0.0.1:%1 because 64 clients are connected to the web port")
                                           .arg(oldestPort)),
             qPrintable(closes.first()));
}

// Torn down in reverse order of creation: the service was built on the device, and the device is
// connected to the simulator.
void tst_WebServer::cleanupTestCase()
{
    service.reset();
    device.reset();
    sim.reset();
}

QUrl tst_WebServer::url(const QString &path, quint16 port, const QString &host) const
{
    return QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(port ? port : service->webPort()).arg(path));
}

HttpResult tst_WebServer::http(const QByteArray &method, const QUrl &url, const QByteArray &body,
                               const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkRequest request(url);
    // The JSON content type is set on every request, GETs included.
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    // sendCustomRequest lets a data row pick any method. The unique_ptr deletes the reply on every
    // return path.
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
    // On a timeout, an empty HttpResult: status 0.
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, WaitMs))
        return {};
    // The body is read for error statuses too, since cases check the reason text in 4xx and 5xx
    // answers.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
}

void tst_WebServer::webSocketGetsTheStateFirst()
{
    WsClient client;
    QVERIFY(client.open(QUrl(url("/ws").toString().replace("http:", "ws:"))));
    // The first message of all must be the state, before any change.
    QTRY_VERIFY_WITH_TIMEOUT(!client.inbox.isEmpty(), WaitMs);
    const QJsonObject state = client.inbox.first();
    QCOMPARE(state.value("class").toString(), QStringLiteral("state"));
    // 16 routes and 5 inputs, matching the ranges named in the refusals of
    // badRequestsAreAnsweredNamingWhy.
    QCOMPARE(state.value("routes").toArray().size(), 16);
    QCOMPARE(state.value("inputs").toArray().size(), 5);
    QCOMPARE(state.value("link").toObject().value("up").toBool(), true);
}

void tst_WebServer::routeIsAnsweredByIdAndAnnouncedToAll()
{
    const QUrl ws(url("/ws").toString().replace("http:", "ws:"));
    WsClient sender, watcher;
    QVERIFY(sender.open(ws));
    QVERIFY(watcher.open(ws));
    // The watcher's state is consumed first, so the search for the change starts after it.
    QVERIFY(!watcher.waitFor("class", "state").isEmpty());
    sender.send({{"id", 7}, {"cmd", "route"}, {"input", 3}, {"outputs", QJsonArray{2, 6}}});
    const QJsonObject answer = sender.waitFor("id", 7);
    QCOMPARE(answer.value("ok").toBool(), true);
    // The simulator's own output shows that the route reached the device, not only that the
    // service said ok.
    QVERIFY(sim->waitForOutput(QRegularExpression("outputs 2, 6 now show input 3")));
    // The routes the device reported when read before the route may come first.
    const QString origin = QStringLiteral("web %1:%2").arg(sender.socket.localAddress().toString()).arg(sender.socket.localPort());
    const QJsonObject change = watcher.waitFor("origin", origin);
    QVERIFY2(!change.isEmpty(), "the other client was not told");
    QCOMPARE(change.value("class").toString(), QStringLiteral("routes"));
    QCOMPARE(change.value("routes").toArray().first().toObject().value("input").toInt(), 3);
}

void tst_WebServer::badRequestsAreAnsweredNamingWhy_data()
{
    // Each row is one message; why is a part of the error text that must appear.
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("why");
    // Truncated JSON, so no id can be read from it.
    QTest::newRow("not JSON") << QByteArray("{\"id\": 1, \"cmd\": ") << "not a JSON object";
    QTest::newRow("unknown command") << QByteArray(R"({"id": 2, "cmd": "explode"})") << "unknown command \"explode\"";
    QTest::newRow("input out of range") << QByteArray(R"({"id": 3, "cmd": "route", "input": 6, "outputs": [1]})")
                                        << "\"input\" must be a whole number from 1 to 5";
    QTest::newRow("output out of range") << QByteArray(R"({"id": 4, "cmd": "route", "input": 1, "outputs": [17]})")
                                         << "\"output\" must be a whole number from 1 to 16";
    QTest::newRow("no preset") << QByteArray(R"({"id": 5, "cmd": "preset.recall", "name": "nowhere"})")
                               << "there is no preset \"nowhere\"";
}

void tst_WebServer::badRequestsAreAnsweredNamingWhy()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, why);
    WsClient client;
    QVERIFY(client.open(QUrl(url("/ws").toString().replace("http:", "ws:"))));
    QVERIFY(!client.waitFor("class", "state").isEmpty());
    client.socket.sendTextMessage(QString::fromUtf8(message));
    const QJsonObject answer = client.waitFor("class", "answer");
    // The default of true makes a missing "ok" fail the check.
    QCOMPARE(answer.value("ok").toBool(true), false);
    // Refused means the service turned the request down without sending anything to the device.
    QCOMPARE(answer.value("refused").toBool(), true);
    QVERIFY2(answer.value("error").toString().contains(why), qPrintable(answer.value("error").toString()));
    // The answer repeats the request's id. Where none can be read, as in the "not JSON" row, the
    // answer must carry an id of null, since a Null QJsonValue does not equal an undefined one.
    const QJsonValue id = QJsonDocument::fromJson(message).object().value("id");
    QCOMPARE(answer.value("id"), id.isUndefined() ? QJsonValue() : id);
}

void tst_WebServer::httpApi_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("contains");
    QTest::newRow("state") << QByteArray("GET") << "/api/state" << QByteArray() << 200 << "\"class\":\"state\"";
    QTest::newRow("page") << QByteArray("GET") << "/" << QByteArray() << 200 << "<html";
    // The page's script has the reconnect waits written into it when it is served.
    QTest::newRow("page, its reconnect waits filled in") << QByteArray("GET") << "/index.html" << QByteArray() << 200
                                                         << "const RECONNECT_STEPS = [500,1000,2000,4000,5000];";
    QTest::newRow("route") << QByteArray("POST") << "/api/route" << QByteArray(R"({"input":2,"outputs":[1,5]})") << 200
                           << "\"ok\":true";
    // A string id is repeated in the HTTP answer as well.
    QTest::newRow("route, id repeated") << QByteArray("POST") << "/api/route" << QByteArray(R"({"id":"a","input":2,"outputs":[1]})")
                                        << 200 << "\"id\":\"a\"";
    QTest::newRow("out of range") << QByteArray("POST") << "/api/route" << QByteArray(R"({"input":9,"outputs":[1]})") << 400
                                  << "must be a whole number from 1 to 5";
    QTest::newRow("bad JSON") << QByteArray("POST") << "/api/route" << QByteArray("{\"input\":") << 400 << "not a JSON object";
    QTest::newRow("unknown command") << QByteArray("POST") << "/api/explode" << QByteArray("{}") << 404 << "unknown command";
    QTest::newRow("command by GET") << QByteArray("GET") << "/api/route" << QByteArray() << 405 << "POST";
    // Locks are refused over HTTP: a lock belongs to a connected client, and an HTTP request has
    // none.
    QTest::newRow("lock over HTTP") << QByteArray("POST") << "/api/lock" << QByteArray(R"({"output":1,"lock":"lock"})") << 400
                                    << "connected client";
    QTest::newRow("nothing there") << QByteArray("GET") << "/etc/passwd" << QByteArray() << 404 << "nothing at";
    // /ws asked for without the upgrade headers is answered 426, not served as a page.
    QTest::newRow("WebSocket without upgrade") << QByteArray("GET") << "/ws" << QByteArray() << 426 << "WebSocket";
}

void tst_WebServer::httpApi()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, contains);
    const HttpResult result = http(method, url(path), body);
    QCOMPARE(result.status, status);
    QVERIFY2(result.body.contains(contains.toUtf8()), result.body.constData());
}

void tst_WebServer::httpRouteReachesTheDevice()
{
    const HttpResult result = http("POST", url("/api/route"), R"({"input":4,"outputs":[9,16]})");
    QCOMPARE(result.status, 200);
    QVERIFY(sim->waitForOutput(QRegularExpression("outputs 9, 16 now show input 4")));
    // Routes are indexed from 0: output 9 is at 8 and output 16 at 15.
    const QJsonArray routes = http("GET", url("/api/state")).json().value("routes").toArray();
    QCOMPARE(routes.at(8).toObject().value("input").toInt(), 4);
    QCOMPARE(routes.at(15).toObject().value("input").toInt(), 4);
}

void tst_WebServer::outputLockedByAnotherClientIsRefused()
{
    const QUrl ws(url("/ws").toString().replace("http:", "ws:"));
    WsClient holder, other;
    QVERIFY(holder.open(ws));
    QVERIFY(other.open(ws));
    // The holder locks output 3; the other client is told of it as a lock held by someone else.
    holder.send({{"id", 1}, {"cmd", "lock"}, {"output", 3}, {"lock", "lock"}});
    QCOMPARE(holder.waitFor("id", 1).value("ok").toBool(), true);
    QCOMPARE(other.waitFor("class", "lock").value("lock").toString(), QStringLiteral("other"));
    other.send({{"id", 2}, {"cmd", "route"}, {"input", 5}, {"outputs", QJsonArray{3}}});
    const QJsonObject answer = other.waitFor("id", 2);
    QCOMPARE(answer.value("ok").toBool(true), false);
    QCOMPARE(answer.value("refused").toBool(), true); // nothing was sent
    QVERIFY2(answer.value("error").toString().contains("locked"), qPrintable(answer.value("error").toString()));
    // Over HTTP the same locked output gives 400, a refusal, and not the 503 of a device failure.
    const HttpResult overHttp = http("POST", url("/api/route"), R"({"input":5,"outputs":[3]})");
    QCOMPARE(overHttp.status, 400);
    // The simulator never printed the route, so nothing reached the device.
    QVERIFY(!sim->output().contains("output 3 now shows input 5"));
    holder.socket.close(); // its locks go with it
    // The other client's search continues past the earlier lock message and finds the release.
    QCOMPARE(other.waitFor("class", "lock").value("lock").toString(), QStringLiteral("none"));
}

void tst_WebServer::offLoopbackNeedsTheToken_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("title"); // of the page served
    QTest::newRow("state, none") << "/api/state" << QByteArray() << 401 << QByteArray();
    // A browser without the token is asked to pair, and sees nothing of the matrix.
    QTest::newRow("page, none") << "/" << QByteArray() << 200 << QByteArray("<title>Pair this device</title>");
    // The same length as the token, with only its last byte changed.
    QTest::newRow("state, wrong") << "/api/state" << QByteArray("Bearer " + Token.left(Token.size() - 1) + 'x') << 401 << QByteArray();
    QTest::newRow("state, bearer") << "/api/state" << QByteArray("Bearer " + Token) << 200 << QByteArray();
    // The token in the query opens the matrix page itself rather than the pairing page.
    QTest::newRow("page, query") << "/?token=" + QString::fromLatin1(Token) << QByteArray() << 200
                                 << QByteArray("<title>Matrix remote</title>");
}

void tst_WebServer::offLoopbackNeedsTheToken()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);
    QFETCH(QByteArray, title);
    service->access().setWebToken(Token);
    WebServer server(*service);
    QVERIFY2(server.listen(QHostAddress("127.0.0.2"), 0), qPrintable(server.errorString()));
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!authorization.isEmpty())
        headers << qMakePair(QByteArray("Authorization"), authorization);
    const HttpResult result = http("GET", url(path, server.serverPort(), "127.0.0.2"), QByteArray(), headers);
    QCOMPARE(result.status, status);
    // A 401 must carry neither the state nor a page.
    if (status == 401) // and nothing else: no state, no page
        QVERIFY2(!result.body.contains("routes") && !result.body.contains("<html"), result.body.constData());
    if (!title.isEmpty())
        QVERIFY2(result.body.contains(title), result.body.left(300).constData());
}

void tst_WebServer::offLoopbackWebSocketNeedsTheToken()
{
    service->access().setWebToken(Token);
    WebServer server(*service);
    QVERIFY(server.listen(QHostAddress("127.0.0.2"), 0));
    const QString ws = QStringLiteral("ws://127.0.0.2:%1/ws").arg(server.serverPort());
    WsClient without;
    // Without the token, the handshake is refused and no message arrives.
    QVERIFY(!without.open(QUrl(ws)));
    QVERIFY(without.inbox.isEmpty());
    WsClient with;
    // With the token in the query, the handshake succeeds and the state comes first.
    QVERIFY(with.open(QUrl(ws + "?token=" + Token)));
    QCOMPARE(with.waitFor("class", "state").value("class").toString(), QStringLiteral("state"));
}

void tst_WebServer::otherSitesPagesAreRefused()
{
    // A POST carrying a foreign Origin is refused with 403 before anything is routed.
    const HttpResult result = http("POST", url("/api/route"), R"({"input":5,"outputs":[3]})",
                                   {{"Origin", "http://evil.example"}});
    QCOMPARE(result.status, 403);
    // An Origin equal to the server's own scheme, host and port is accepted.
    QCOMPARE(http("GET", url("/api/state"), QByteArray(), {{"Origin", url("").toString(QUrl::StripTrailingSlash).toUtf8()}}).status,
             200);
    // The foreign origin goes in the WebSocket handshake, which is refused as well.
    WsClient foreign(QStringLiteral("http://evil.example"));
    QVERIFY(!foreign.open(QUrl(url("/ws").toString().replace("http:", "ws:"))));
    // Neither refusal let output 3 reach the device.
    QVERIFY(!sim->output().contains("output 3 now shows input 5"));
}

void tst_WebServer::clientCapHolds()
{
    service->access().setWebToken(Token);
    WebServer server(*service);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QUrl ws(QStringLiteral("ws://127.0.0.1:%1/ws").arg(server.serverPort()));
    std::vector<std::unique_ptr<WsClient>> clients;
    // Fills every place the cap allows, each open awaited in turn; a failing open names its index.
    for (int k = 0; k < ServiceLimits::MaxClients; ++k) {
        clients.emplace_back(new WsClient);
        QVERIFY2(clients.back()->open(ws), qPrintable(QString::number(k)));
    }
    QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), ServiceLimits::MaxClients, WaitMs);
    WsClient oneTooMany;
    // One more is turned away while all places are taken.
    QVERIFY(!oneTooMany.open(ws));
    clients.front()->socket.close();
    // The server must have seen the close before another open can succeed.
    QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), ServiceLimits::MaxClients - 1, WaitMs);
    WsClient again;
    QVERIFY(again.open(ws));
}

void tst_WebServer::oversizedMessageDropsTheClient()
{
    WsClient client;
    QVERIFY(client.open(QUrl(url("/ws").toString().replace("http:", "ws:"))));
    // One character over the message limit, sent as a single message: the client is disconnected.
    client.socket.sendTextMessage(QString(ServiceLimits::MaxLineLength + 1, QLatin1Char(' ')));
    QTRY_COMPARE_WITH_TIMEOUT(client.socket.state(), QAbstractSocket::UnconnectedState, WaitMs);
    // A request body one byte over the same limit is answered 413.
    const HttpResult big = http("POST", url("/api/route"), QByteArray(ServiceLimits::MaxLineLength + 1, ' '));
    QCOMPARE(big.status, 413);
}

void tst_WebServer::clientThatDoesNotReadIsDropped()
{
    service->access().setWebToken(Token);
    WebServer server(*service);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket reader;
    reader.setReadBufferSize(1024); // takes 1 KiB and then leaves the rest in the kernel
    reader.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(reader.waitForConnected(WaitMs));
    // The raw socket completes the handshake and then leaves every answer unread beyond its 1 KiB
    // buffer.
    reader.write("GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), 1, WaitMs);
    // Each request is answered with the whole state: far more than the socket buffers and the
    // service's limit hold together.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dropped web 127\\.0\\.0\\.1:\\d+ because it does not read"));
    const QByteArray ask = maskedTextFrame(R"({"cmd":"state"})");
    // 10000 requests, each answered with the whole state.
    for (int k = 0; k < 10000; ++k)
        reader.write(ask);
    QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), 0, WaitMs);
    // After the drop, the same server still serves a new client.
    WsClient other;
    QVERIFY(other.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(server.serverPort()))));
    QVERIFY(!other.waitFor("class", "state").isEmpty());
}

QTcpSocket *tst_WebServer::servedSocket(const WebServer &server, const QTcpSocket &client)
{
    // findChildren searches recursively, so the server's sockets are found whatever their parent
    // among its children.
    for (QTcpSocket *socket : server.findChildren<QTcpSocket *>()) {
        if (socket->peerPort() == client.localPort())
            return socket;
    }
    return nullptr;
}

// Requests that come a few bytes at a time, the header and the body apart, are answered as whole
// ones; the last asks for the close, which ends the reply.
void tst_WebServer::httpRequestsInPieces_data()
{
    // Each row gives the bytes sent, the size of each write, and the statuses expected in order.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<QByteArray>("statuses");
    const QByteArray state("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // An unknown command gives 404. Its Connection: close ends the connection, so each row that
    // ends with it ends with a close.
    const QByteArray command("POST /api/explode HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
    const QByteArray page("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QTest::newRow("GET, a byte at a time") << page << 1 << QByteArray("200");
    QTest::newRow("POST, a byte at a time") << command << 1 << QByteArray("404");
    QTest::newRow("two in a row, a byte at a time") << state + command << 1 << QByteArray("200 404");
    QTest::newRow("two in a row, 3 bytes at a time") << state + command << 3 << QByteArray("200 404");
    QTest::newRow("two in a row, 50 bytes at a time") << state + command << 50 << QByteArray("200 404");
    // The piece size is larger than the text, so all three requests go out in one write.
    QTest::newRow("three in a row, whole") << state + state + command << 1000 << QByteArray("200 200 404");
    // The header in one piece, then the two-byte body "{}" in a second.
    QTest::newRow("body apart") << command << int(command.size()) - 2 << QByteArray("404");
    // An upgrade to a path other than /ws gets 404 like any unknown path, and the connection goes
    // on to serve the request behind it.
    QTest::newRow("WebSocket handshake at the wrong place, then a request")
        << "GET /socket HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n" + command
        << 5 << QByteArray("404 404");
}

void tst_WebServer::httpRequestsInPieces()
{
    QFETCH(QByteArray, text);
    QFETCH(int, pieceSize);
    QFETCH(QByteArray, statuses);
    QTcpSocket client;
    QByteArray received;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { received += client.readAll(); });
    client.connectToHost(QHostAddress::LocalHost, service->webPort());
    QVERIFY(client.waitForConnected(WaitMs));
    // Each piece is in the service's socket before the next is sent, so it reads them apart.
    for (int at = 0; at < text.size(); at += pieceSize) {
        client.write(text.mid(at, pieceSize));
        client.flush();
        QCoreApplication::processEvents();
    }
    // The final Connection: close makes the server close, which marks that every answer is in.
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, WaitMs);
    QCOMPARE(statusCodes(received), statuses);
}

// Answers past the limit of unsent output hold the next requests back until the client reads:
// one that sends many at once and reads them all gets every answer, in order.
void tst_WebServer::pipelinedHttpClientThatReadsGetsEveryAnswer()
{
    // The page's size is measured through the shared service, in this same process.
    const int pageBytes = http("GET", url("/")).body.size();
    // For example, if the limit were 64 KiB and the page 20 KiB, this would send 12 requests.
    const int requests = int(4 * ServiceLimits::MaxUnsentOutput / pageBytes); // held back three times or more
    QTcpSocket client;
    QByteArray received;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { received += client.readAll(); });
    client.connectToHost(QHostAddress::LocalHost, service->webPort());
    QVERIFY(client.waitForConnected(WaitMs));
    // Only the last request asks for the close, so the disconnect comes after all the answers.
    client.write(PageRequest.repeated(requests - 1) + "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, WaitMs);
    // Every request answered, and every page complete.
    QCOMPARE(received.count("HTTP/1.1 200 "), requests);
    QCOMPARE(received.count("</html>"), requests);
}

// A client that sends requests and never reads the answers holds the service's unsent output at
// the limit and one answer more; it is dropped, and the drop logged, when it still does not read.
void tst_WebServer::pipelinedHttpClientThatDoesNotReadIsHeldAndDropped()
{
    // 1024 bytes are allowed for the header of each answer.
    const int responseBytes = http("GET", url("/")).body.size() + 1024; // the page and its header
    service->access().setWebToken(Token);
    WebServer server(*service);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket client;
    client.setReadBufferSize(1024); // takes 1 KiB and then leaves the rest in the kernel
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(client.waitForConnected(WaitMs));
    QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), 1, WaitMs);
    // QPointer becomes null when the server deletes its socket, which is how the drop is seen
    // below.
    const QPointer<QTcpSocket> served = servedSocket(server, client);
    QVERIFY(served);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("dropped http 127\\.0\\.0\\.1:\\d+ because it does not read"));
    // Answers for far more than the kernel's buffers and the limit hold together.
    client.write(PageRequest.repeated(int(40 * ServiceLimits::MaxUnsentOutput / responseBytes)));
    // The server side either goes over the limit or is already gone.
    QTRY_VERIFY_WITH_TIMEOUT(!served || served->bytesToWrite() > ServiceLimits::MaxUnsentOutput, WaitMs);
    QVERIFY(served);
    // It is held at most one answer past the limit: once over, no further request is answered
    // until the client reads.
    QVERIFY2(served->bytesToWrite() <= ServiceLimits::MaxUnsentOutput + responseBytes,
             qPrintable(QString::number(served->bytesToWrite())));
    // The client, its buffer full, would not notice the drop before it reads.
    QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), 0, 2 * WaitMs);
    // The server deleted its socket along with the client.
    QVERIFY(!served);
}

// A client of its own thread, so that it reads while the service answers: it sends requests for
// far more answers than the limit of unsent output holds, all at once, and gets every one.
void tst_WebServer::pipelinedWebSocketClientThatReadsGetsEveryAnswer()
{
    service->access().setWebToken(Token);
    WebServer server(*service);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const int stateBytes = http("GET", url("/api/state")).body.size();
    // Four times the limit's worth of state answers.
    const int requests = int(4 * ServiceLimits::MaxUnsentOutput / stateBytes);
    std::atomic<bool> ended{false};
    QByteArray received;
    // The peer runs in its own thread with blocking waits, while the service answers in this
    // thread's event loop. The port is copied into the lambda.
    std::thread peer([&, port = server.serverPort()] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(WaitMs)) {
            QByteArray frames("GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
            for (int k = 0; k < requests; ++k)
                frames += maskedTextFrame(R"({"cmd":"state","id":)" + QByteArray::number(k) + '}');
            socket.write(frames); // sent as the waits below go
            // The comma keeps a prefix from matching: with 10 requests, the last is "id":9, and
            // "id":1 without a comma would also match "id":10.
            const QByteArray last = "\"id\":" + QByteArray::number(requests - 1) + ',';
            while (!received.contains(last) && socket.waitForReadyRead(WaitMs))
                received += socket.readAll();
        }
        ended = true;
    });
    // QTest::qWaitFor keeps this thread's event loop turning, so the service can answer while the
    // peer reads.
    const bool settled = QTest::qWaitFor([&] { return ended.load(); }, 6 * WaitMs);
    // Joined before the checks, so received is read only after the peer thread has stopped writing
    // to it.
    peer.join();
    QVERIFY(settled);
    // Every request answered, none lost while the client was held back.
    QCOMPARE(received.count("\"class\":\"answer\""), requests);
}

void tst_WebServer::closesMadeByQtWebSocketsAreLogged()
{
    WsClient client;
    QVERIFY(client.open(QUrl(url("/ws").toString().replace("http:", "ws:"))));
    // The warning must come and name code 1009 with the reason text that QtWebSockets gives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("web 127\\.0\\.0\\.1:\\d+ closed with code 1009 \\(Maximum framesize exceeded"));
    client.socket.sendTextMessage(QString(ServiceLimits::MaxLineLength + 1, QLatin1Char(' ')));
    QTRY_COMPARE_WITH_TIMEOUT(client.socket.state(), QAbstractSocket::UnconnectedState, WaitMs);
    // The client side also sees the close code for too much data.
    QTRY_COMPARE_WITH_TIMEOUT(client.socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData, WaitMs);
}

// A client's frames must be masked (RFC 6455, 5.1), and the server closes on one that is not.
// QtWebSockets 5.15 does not look at the mask bit and offers no way to see it short of parsing
// the frames a second time: known, and expected to fail until QtWebSockets checks it.
void tst_WebServer::unmaskedClientFramesAreRefused()
{
    QTcpSocket client;
    QByteArray received;
    QObject::connect(&client, &QTcpSocket::readyRead, [&] { received += client.readAll(); });
    client.connectToHost(QHostAddress::LocalHost, service->webPort());
    QVERIFY(client.waitForConnected(WaitMs));
    client.write("GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    // The state must come first, which shows the handshake was accepted.
    QTRY_VERIFY_WITH_TIMEOUT(received.contains("\"class\":\"state\""), WaitMs);
    const QByteArray request(R"({"cmd":"status","id":"unmasked"})");
    // 0x81 then the length byte with the mask bit clear, and the payload as it is: 32 bytes, so
    // the second byte is 0x20.
    client.write(QByteArray(1, char(0x81)) + char(request.size()) + request);
    // Waits until the server either closes or answers, whichever comes.
    QTRY_VERIFY_WITH_TIMEOUT(client.state() == QAbstractSocket::UnconnectedState || received.contains("\"id\":\"unmasked\""),
                             WaitMs);
    QEXPECT_FAIL("", "QtWebSockets 5.15 takes unmasked frames from a client", Continue);
    QVERIFY(!received.contains("\"id\":\"unmasked\""));
}

void tst_WebServer::lostDeviceIsAnnouncedAndAnswered503()
{
    WsClient watcher;
    QVERIFY(watcher.open(QUrl(url("/ws").toString().replace("http:", "ws:"))));
    QVERIFY(!watcher.waitFor("class", "state").isEmpty());
    // Killing the simulator takes the device link down; the cases declared after this one run with
    // the simulator gone.
    sim->kill();
    const QJsonObject link = watcher.waitFor("class", "link");
    // The default of true makes a missing "up" fail the check.
    QCOMPARE(link.value("link").toObject().value("up").toBool(true), false);
    // A route while the device is gone is answered 503, telling a device failure from a 400
    // refusal.
    const HttpResult result = http("POST", url("/api/route"), R"({"input":2,"outputs":[1]})");
    QCOMPARE(result.status, 503);
    QCOMPARE(result.json().value("ok").toBool(true), false);
}

// Runs under QCoreApplication without a GUI; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_WebServer)
#include "tst_WebServer.moc"
