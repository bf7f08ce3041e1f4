// Who may change the matrix off loopback: a control-port client proves itself with a token before
// anything else (refused, counted, timed out and closed otherwise), each role may do what it may,
// wrong tokens block an address, a revoked client is closed, a damaged client list keeps the
// service on loopback; the web port takes the same tokens with their roles. An in-process service
// over the simulator, listening on 127.0.0.2, which stands for the room's network.
#include "ControlClient.h"
#include "ScratchDir.h"
#include "SimProcess.h"
#include "protocol/protocoladapter.h"
#include "service/AccessGate.h"
#include "service/MatrixService.h"
#include "settings/AliasStore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

#include <memory>

namespace {

// The service's own token, handed to it as its access token; the role tests show it is taken on
// the control port as well and may send send-hex, a command an operator is refused.
const QByteArray WebToken("access-suite-web-token-0123456789");
// Every room client and every HTTP request goes to this address, so each of them counts as off
// loopback; only the rig's local socket and a control connection made without this address reach
// the service without a token.
const QHostAddress Room("127.0.0.2");

// The simulator, a device on it, and the service listening on 127.0.0.2 (control and web ports)
// and on a local socket, in a scratch working folder with its client list.
struct Rig
{
    // Each step returns early on failure and leaves ready false, so a test's QVERIFY(rig.ready)
    // stops it instead of running against a half-built rig. The clients file is written before the
    // service starts listening, so the service meets it from the start; tokenProblem is passed on
    // as the service's access-token problem.
    explicit Rig(const QByteArray &clientsFile = QByteArray(), const QString &tokenProblem = QString())
    {
        // The scratch folder must exist and the simulator must listen before the device can
        // connect to it.
        if (!dir.isValid() || !sim.waitForListening())
            return;
        // An empty clientsFile means no clients.json is written, which is the normal case; only
        // the damaged-file rows pass one.
        if (!clientsFile.isEmpty() && !dir.write(QStringLiteral("clients.json"), clientsFile))
            return;
        device.setAutoReconnect(false);
        if (!device.connectNet(QStringLiteral("127.0.0.1"), QString::number(sim.port())))
            return;
        // Without an attached AliasStore a name cannot be set (tst_MatrixState shows setInputName
        // is then refused), so label.set in eachRoleMayDoWhatItMay depends on this.
        service.state().attachNames(&names);
        ServiceOptions options;
        options.listenAddress = Room;
        // Port 0 for all three lets the system pick free ports; the tests read the real ones back
        // through controlPort() and webPort().
        options.videohubPort = 0;
        options.controlPort = 0;
        options.httpPort = 0;
        options.serveHttp = true;
        options.advertise = false;
        // The local socket sits inside the scratch folder, so each rig has its own path and no two
        // rigs share one.
        options.localSocketName = dir.filePath(QStringLiteral("control.sock"));
        options.accessToken = WebToken;
        // A non-empty problem is how the damaged-file rows report a broken token file;
        // aDamagedAccessFileKeepsTheServiceOnLoopback then expects the service to stay on
        // loopback.
        options.accessTokenProblem = tokenProblem;
        // ready becomes true only here, once startListening succeeds; every earlier return leaves
        // it false.
        ready = service.startListening(options);
    }
    // A token of a new client of the list, made as "matrixd --add-client" makes it.
    QByteArray addClient(const QString &name, AccessRole::Level role)
    {
        // A second registry that loads the same clients.json, as another program would, so the
        // service must notice the change on its own; an empty token comes back if loading or
        // adding fails, and callers check for that or fail in provenClient.
        ClientRegistry other;
        QByteArray token;
        QString error;
        return other.load() && other.add(name, role, token, error) ? token : QByteArray();
    }
    std::unique_ptr<ControlClient> roomClient()
    {
        auto c = std::make_unique<ControlClient>();
        // Gives nullptr when the connection to the room address fails, which the damaged-file test
        // expects while the service stays on loopback.
        return c->connectTcp(service.controlPort(), Room) ? std::move(c) : nullptr;
    }
    // A room client that showed token and was taken; its state is taken too.
    std::unique_ptr<ControlClient> provenClient(const QByteArray &token)
    {
        auto c = roomClient();
        if (!c)
            return nullptr;
        // The auth request always uses id 1, so callers number their own requests from 2 upward
        // and answerTo finds their answer and not this one.
        c->request(1, QStringLiteral("auth"), {{QStringLiteral("token"), QString::fromLatin1(token)}});
        // Both the ok answer and the state that follows it are required; a client that gets an
        // answer but no state is treated as not proven.
        if (!c->answerTo(1).value(QStringLiteral("ok")).toBool() || c->takeClass(QStringLiteral("state")).isEmpty())
            return nullptr;
        return c;
    }
    std::unique_ptr<ControlClient> localClient()
    {
        auto c = std::make_unique<ControlClient>();
        // A local-socket client sends no auth: the state arriving straight away is what shows the
        // service took it without a token.
        if (!c->connectLocal(service.localSocketPath()) || c->takeClass(QStringLiteral("state")).isEmpty())
            return nullptr;
        return c;
    }

    // Members are built in this order and destroyed in reverse: the device and the alias store
    // exist before the service that takes the device by reference and has the store attached, and
    // the service goes away before both.
    ScratchDir dir;
    SimProcess sim{{QStringLiteral("--port"), QStringLiteral("0")}};
    protocoladapter device;
    AliasStore names;
    MatrixService service{device, QStringLiteral("test")};
    bool ready = false;
};

// Left at its defaults (status 0, empty JSON) when the connection or the answer fails, so any
// status comparison then fails visibly.
struct HttpAnswer
{
    int status = 0;
    QJsonObject json;
    QByteArray head; // the status line and the headers
    QByteArray body;
};

// One request over a plain socket, as a room's browser or script sends it; the answer read whole.
HttpAnswer httpRequest(quint16 port, const QByteArray &method, const QByteArray &path, const QByteArray &headers,
                       const QByteArray &body = QByteArray())
{
    QTcpSocket socket;
    socket.connectToHost(Room, port);
    if (!socket.waitForConnected(ControlClient::WaitMs))
        return {};
    // Content-Length is sent even for an empty GET body, and Connection: close makes the server
    // end the connection, which is how the whole answer is known to have arrived.
    socket.write(method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.2\r\nConnection: close\r\n" + headers
                 + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray text;
    // The socket is drained on each poll so nothing is lost before the close; the readAll after
    // the wait picks up bytes that came with the close itself.
    const bool closed = QTest::qWaitFor([&] {
        text += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }, ControlClient::WaitMs);
    text += socket.readAll();
    // An answer the server never finished closing counts as no answer at all.
    if (!closed)
        return {};
    const int end = text.indexOf("\r\n\r\n");
    // The status is read from characters 9 to 11 of the status line, e.g. "HTTP/1.1 429 Too Many
    // Requests" gives "429" and 429; a body that is not JSON gives an empty object.
    return {text.mid(9, 3).toInt(), QJsonDocument::fromJson(text.mid(end + 4)).object(), text.left(end), text.mid(end + 4)};
}

// The commands the simulated device has taken, as it reports them (not its link's comings and goings).
int commandsTaken(SimProcess &sim)
{
    // Each simulator line starting "[tcp] " counts as one command, except "[tcp] client" lines;
    // the bool adds as 0 or 1, and tests only compare counts taken before and after a request.
    int count = 0;
    for (const QString &line : sim.output().split(QLatin1Char('\n')))
        count += line.startsWith(QLatin1String("[tcp] ")) && !line.startsWith(QLatin1String("[tcp] client"));
    return count;
}

QJsonObject tokenArgument(const QByteArray &token)
{
    return {{QStringLiteral("token"), QString::fromLatin1(token)}};
}

} // namespace

// Each test and each data row builds its own Rig, so ports, the scratch folder, the clients list
// and any blocked address start fresh every time.
class tst_ServiceAccess : public QObject
{
    Q_OBJECT

private slots:
    void offLoopbackEveryCommandWaitsForAToken_data();
    void offLoopbackEveryCommandWaitsForAToken();
    void theAuthAnswerNamesTheClientAndTheStateFollows();
    void threeWrongTokensCloseTheConnection();
    void aClientWithoutATokenInTimeIsClosed();
    void wrongTokensBlockTheirAddress();
    void eachRoleMayDoWhatItMay_data();
    void eachRoleMayDoWhatItMay();
    void onlyAnEngineerForcesAnothersLock();
    void aRevokedClientIsClosed_data();
    void aRevokedClientIsClosed();
    void theClientListThroughTheLocalSocket();
    void aDamagedAccessFileKeepsTheServiceOnLoopback_data();
    void aDamagedAccessFileKeepsTheServiceOnLoopback();
    void webTokensCarryTheirRole_data();
    void webTokensCarryTheirRole();
    void aWebChangeNamesTheClient();
    void aWebSocketActsByItsClientsRoleUntilRevoked();
    void aBrowserWithoutATokenIsAskedToPair();
    void aPairingCodeMakesOneOperator();
    void wrongPairingCodesBlockTheirAddress();
};

// Every row, down to an unknown command and an auth without a token, must be refused before a
// token is shown.
void tst_ServiceAccess::offLoopbackEveryCommandWaitsForAToken_data()
{
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::newRow("route") << "route" << QJsonObject{{"input", 2}, {"outputs", QJsonArray{1}}};
    QTest::newRow("send-hex") << "send-hex" << QJsonObject{{"hex", "C53A03"}};
    QTest::newRow("state") << "state" << QJsonObject();
    QTest::newRow("unknown") << "no-such-command" << QJsonObject();
    QTest::newRow("auth without a token") << "auth" << QJsonObject();
}

void tst_ServiceAccess::offLoopbackEveryCommandWaitsForAToken()
{
    QFETCH(QString, cmd);
    QFETCH(QJsonObject, arguments);
    Rig rig;
    QVERIFY(rig.ready);
    const auto c = rig.roomClient();
    QVERIFY(c);
    const int simBefore = commandsTaken(rig.sim);
    c->request(7, cmd, arguments);
    const QJsonObject a = c->answerTo(7);
    // toBool(true) makes a missing "ok" read as true, so an answer without it fails the comparison
    // instead of passing.
    QCOMPARE(a.value("ok").toBool(true), false);
    // Only refusals of other commands carry the hint to authenticate; an auth without a token gets
    // its own error text.
    if (cmd != QLatin1String("auth")) {
        QVERIFY2(a.value("error").toString().contains(R"({"cmd":"auth","token":"…"})"), qPrintable(a.value("error").toString()));
        QVERIFY2(a.value("error").toString().contains("matrixd --show-token"), qPrintable(a.value("error").toString()));
    }
    // The pause gives a stray state message or device command time to arrive before the absence of
    // both is checked.
    QTest::qWait(200);
    for (const QJsonObject &m : c->received())
        QVERIFY2(m.value("class").toString() != QLatin1String("state"), "the state went to a client that showed no token");
    QCOMPARE(commandsTaken(rig.sim), simBefore);
    // A refusal here closes nothing: the client may still send its token afterwards.
    QVERIFY(c->isConnected());
}

void tst_ServiceAccess::theAuthAnswerNamesTheClientAndTheStateFollows()
{
    Rig rig;
    QVERIFY(rig.ready);
    const QByteArray token = rig.addClient(QStringLiteral("stage desk"), AccessRole::Operator);
    QVERIFY(!token.isEmpty());
    const auto c = rig.roomClient();
    QVERIFY(c);
    c->request(1, QStringLiteral("auth"), tokenArgument(token));
    // take() reads messages in arrival order, so the auth answer must come first and the state
    // right after it.
    const QJsonObject first = c->take();
    QCOMPARE(first.value("class").toString(), QStringLiteral("answer"));
    QCOMPARE(first.value("ok").toBool(), true);
    QCOMPARE(first.value("name").toString(), QStringLiteral("stage desk"));
    QCOMPARE(first.value("role").toString(), QStringLiteral("operator"));
    QCOMPARE(c->take().value("class").toString(), QStringLiteral("state"));
}

void tst_ServiceAccess::threeWrongTokensCloseTheConnection()
{
    Rig rig;
    QVERIFY(rig.ready);
    const auto c = rig.roomClient();
    QVERIFY(c);
    // Every wrong token is answered with the count so far; the literal "of 3" and "3 wrong tokens"
    // in the expected texts hold only while MaxAuthAttempts is 3.
    for (int attempt = 1; attempt <= AccessGate::MaxAuthAttempts; ++attempt) {
        c->request(attempt, QStringLiteral("auth"), tokenArgument("not-the-token-0123456789abcdef"));
        const QString error = c->answerTo(attempt).value("error").toString();
        QVERIFY2(error.startsWith("the token is neither the service's nor a client's"), qPrintable(error));
        if (attempt < AccessGate::MaxAuthAttempts)
            QVERIFY2(error.endsWith(QStringLiteral("(try %1 of 3)").arg(attempt)), qPrintable(error));
        else
            QVERIFY2(error.endsWith("3 wrong tokens, the connection is closed"), qPrintable(error));
    }
    QVERIFY(c->waitForDisconnected());
}

void tst_ServiceAccess::aClientWithoutATokenInTimeIsClosed()
{
    Rig rig;
    QVERIFY(rig.ready);
    // The timeout is set before either client connects; 300 ms shows up in the error as "0.3 s".
    rig.service.access().setAuthTimeoutMs(300);
    const auto silent = rig.roomClient();
    QVERIFY(silent);
    const auto proven = rig.provenClient(WebToken);
    QVERIFY(proven);
    QVERIFY(silent->waitForDisconnected(5000));
    QCOMPARE(silent->take().value("error").toString(), QStringLiteral("no token came within 0.3 s; the connection is closed"));
    // One that showed its token in time stays.
    QTest::qWait(400);
    QVERIFY(proven->isConnected());
}

void tst_ServiceAccess::wrongTokensBlockTheirAddress()
{
    Rig rig;
    QVERIFY(rig.ready);
    int id = 0;
    // Over two connections, as the third wrong token closes one.
    for (int failure = 0; failure < AccessGate::MaxFailures;) {
        const auto c = rig.roomClient();
        QVERIFY(c);
        for (int k = 0; k < AccessGate::MaxAuthAttempts && failure < AccessGate::MaxFailures; ++k, ++failure) {
            c->request(++id, QStringLiteral("auth"), tokenArgument("wrong-token-0123456789abcdefghij"));
            // Only that an answer came back is checked; its text is covered by
            // threeWrongTokensCloseTheConnection.
            QVERIFY(!c->answerTo(id).isEmpty());
        }
    }
    const auto late = rig.roomClient();
    QVERIFY(late);
    // Even the service's own correct token is refused once the address is blocked.
    late->request(++id, QStringLiteral("auth"), tokenArgument(WebToken));
    const QString error = late->answerTo(id).value("error").toString();
    // The address is where the client is (the loopback interface picks 127.0.0.1 to reach 127.0.0.2).
    QVERIFY2(error.startsWith("too many wrong tokens from 127.0.0.1: its tokens are refused for"), qPrintable(error));
    // The web port counts the same address.
    const HttpAnswer web = httpRequest(rig.service.webPort(), "GET", "/api/state", "Authorization: Bearer " + WebToken + "\r\n");
    // The web port answers a blocked address with HTTP 429 before it looks at the bearer token.
    QCOMPARE(web.status, 429);
    QVERIFY2(web.json.value("error").toString().startsWith("too many wrong tokens"), qPrintable(web.json.value("error").toString()));
    // This machine's clients need no token and are not held back.
    QVERIFY(rig.localClient());
}

void tst_ServiceAccess::eachRoleMayDoWhatItMay_data()
{
    QTest::addColumn<QString>("who"); // "operator", "engineer", or the service's web token
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QJsonObject>("arguments");
    QTest::addColumn<bool>("allowed");
    const QJsonObject route{{"input", 3}, {"outputs", QJsonArray{2}}};
    const QJsonObject hex{{"hex", "C53A0312800397"}}; // audio UA3, a frame the device takes
    QTest::newRow("operator routes") << "operator" << "route" << route << true;
    QTest::newRow("operator sends a name") << "operator" << "label.set"
                                           << QJsonObject{{"kind", "input"}, {"port", 1}, {"name", "Lectern"}} << true;
    QTest::newRow("operator, send-hex") << "operator" << "send-hex" << hex << false;
    QTest::newRow("operator, send") << "operator" << "send" << QJsonObject{{"text", "HWC"}} << false;
    QTest::newRow("operator, netcard.reset") << "operator" << "netcard.reset" << QJsonObject() << false;
    QTest::newRow("operator, netcard.set") << "operator" << "netcard.set"
                                           << QJsonObject{{"ip", "10.0.0.5"}, {"mask", "255.255.255.0"}, {"gateway", "10.0.0.1"}}
                                           << false;
    QTest::newRow("operator, clients.list") << "operator" << "clients.list" << QJsonObject() << false;
    QTest::newRow("engineer, send-hex") << "engineer" << "send-hex" << hex << true;
    QTest::newRow("web token, send-hex") << "web-token" << "send-hex" << hex << true;
}

void tst_ServiceAccess::eachRoleMayDoWhatItMay()
{
    QFETCH(QString, who);
    QFETCH(QString, cmd);
    QFETCH(QJsonObject, arguments);
    QFETCH(bool, allowed);
    Rig rig;
    QVERIFY(rig.ready);
    AccessRole::Level level = AccessRole::Operator;
    // "operator" and "engineer" parse as roles and become listed clients with that role;
    // "web-token" does not parse, so the service's own token is used instead.
    const QByteArray token = AccessRole::parse(who, level) ? rig.addClient(who, level) : WebToken;
    const auto c = rig.provenClient(token);
    QVERIFY(c);
    const int simBefore = commandsTaken(rig.sim);
    c->request(2, cmd, arguments);
    const QJsonObject a = c->answerTo(2);
    if (allowed) {
        QVERIFY2(a.value("ok").toBool(), qPrintable(a.value("error").toString()));
        if (cmd != QLatin1String("label.set")) // a name goes to the alias file, not to the device
            QTRY_VERIFY(commandsTaken(rig.sim) > simBefore);
        return;
    }
    QCOMPARE(a.value("ok").toBool(true), false);
    QCOMPARE(a.value("needs").toString(), QStringLiteral("engineer"));
    // The error names the refused command, e.g. "\"send-hex\" needs the engineer role; this client
    // is an operator".
    QCOMPARE(a.value("error").toString(), QStringLiteral("\"%1\" needs the engineer role; this client is an operator").arg(cmd));
    QTest::qWait(200);
    // After the same pause as above, the device must have received nothing from a refused command.
    QCOMPARE(commandsTaken(rig.sim), simBefore);
}

void tst_ServiceAccess::onlyAnEngineerForcesAnothersLock()
{
    Rig rig;
    QVERIFY(rig.ready);
    const auto holder = rig.localClient();
    QVERIFY(holder);
    // Outputs are counted from 1 in requests and from 0 in MatrixState: locking output 4 here is
    // what lockOwner(3) reads below.
    holder->request(1, QStringLiteral("lock"), {{"output", 4}, {"lock", "lock"}});
    QVERIFY(holder->answerTo(1).value("ok").toBool());
    const auto operatorClient = rig.provenClient(rig.addClient(QStringLiteral("desk"), AccessRole::Operator));
    const auto engineerClient = rig.provenClient(rig.addClient(QStringLiteral("tech"), AccessRole::Engineer));
    QVERIFY(operatorClient && engineerClient);
    operatorClient->request(2, QStringLiteral("lock"), {{"output", 4}, {"lock", "force"}});
    const QJsonObject refused = operatorClient->answerTo(2);
    QCOMPARE(refused.value("error").toString(), QStringLiteral("forcing another's lock needs the engineer role; this client is an operator"));
    // The holder's lock on output 4 still stands after the operator's refused force.
    QCOMPARE(rig.service.state().lockOwner(3) != 0, true);
    // Its own lock an operator opens as it likes.
    operatorClient->request(3, QStringLiteral("lock"), {{"output", 5}, {"lock", "lock"}});
    // The answer to request 3 is not read; request 4 is sent on the same connection, and its ok
    // answer shows the operator's own lock on output 5 gives way to its force.
    operatorClient->request(4, QStringLiteral("lock"), {{"output", 5}, {"lock", "force"}});
    QVERIFY(operatorClient->answerTo(4).value("ok").toBool());
    engineerClient->request(5, QStringLiteral("lock"), {{"output", 4}, {"lock", "force"}});
    QVERIFY(engineerClient->answerTo(5).value("ok").toBool());
    // The engineer's force released the local holder's lock, so index 3 has no owner any more.
    QCOMPARE(rig.service.state().lockOwner(3), quint64(0));
}

void tst_ServiceAccess::aRevokedClientIsClosed_data()
{
    QTest::addColumn<bool>("byAnotherProgram");
    QTest::newRow("matrixd --revoke, another program") << true;
    QTest::newRow("clients.revoke, through the local socket") << false;
}

void tst_ServiceAccess::aRevokedClientIsClosed()
{
    QFETCH(bool, byAnotherProgram);
    Rig rig;
    QVERIFY(rig.ready);
    const QByteArray token = rig.addClient(QStringLiteral("tablet"), AccessRole::Operator);
    const auto kept = rig.provenClient(rig.addClient(QStringLiteral("desk"), AccessRole::Operator));
    // Made after the service read the list: it knows them at once.
    const auto revoked = rig.provenClient(token);
    QVERIFY(revoked && kept);
    // Revoking through a separate registry edits clients.json behind the service's back; the other
    // row asks the service itself through its local socket, where no token is needed.
    if (byAnotherProgram) {
        ClientRegistry other;
        QString error;
        QVERIFY(other.load());
        QVERIFY2(other.revoke(QStringLiteral("tablet"), error), qPrintable(error));
    } else {
        const auto local = rig.localClient();
        QVERIFY(local);
        local->request(1, QStringLiteral("clients.revoke"), {{"name", "tablet"}});
        QVERIFY(local->answerTo(1).value("ok").toBool());
    }
    // Only the revoked tablet is closed; the desk, listed in the same file, stays connected.
    QVERIFY(revoked->waitForDisconnected());
    QVERIFY(kept->isConnected());
    const auto again = rig.roomClient();
    QVERIFY(again);
    again->request(2, QStringLiteral("auth"), tokenArgument(token));
    // The revoked token is refused on a fresh connection too, not just dropped from the open one.
    QCOMPARE(again->answerTo(2).value("ok").toBool(true), false);
}

void tst_ServiceAccess::theClientListThroughTheLocalSocket()
{
    Rig rig;
    QVERIFY(rig.ready);
    const QByteArray token = rig.addClient(QStringLiteral("stage desk"), AccessRole::Operator);
    QVERIFY(!token.isEmpty());
    const auto local = rig.localClient();
    QVERIFY(local);
    local->request(1, QStringLiteral("clients.list"));
    const QJsonArray clients = local->answerTo(1).value("clients").toArray();
    QCOMPARE(clients.size(), 1);
    const QJsonObject client = clients.at(0).toObject();
    QCOMPARE(client.value("name").toString(), QStringLiteral("stage desk"));
    QCOMPARE(client.value("role").toString(), QStringLiteral("operator"));
    // "made" must parse as an ISO date and time.
    QVERIFY(QDateTime::fromString(client.value("made").toString(), Qt::ISODate).isValid());
    // What is kept is the token's hash, never the token; the file is the owner's only.
    const QByteArray file = rig.dir.read(QStringLiteral("clients.json"));
    QVERIFY(!file.contains(token));
    QVERIFY(file.contains(ClientRegistry::hashOf(token)));
    const QFileDevice::Permissions mode = QFileInfo(rig.dir.filePath("clients.json")).permissions();
    // The owner may read and write the file, and the mask below requires that group and others
    // hold no permission at all.
    QVERIFY(mode.testFlag(QFileDevice::ReadOwner) && mode.testFlag(QFileDevice::WriteOwner));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(int(mode & others), 0);
    local->request(2, QStringLiteral("clients.revoke"), {{"name", "nobody"}});
    // Revoking a name that is not on the list is refused with its own message naming it.
    QCOMPARE(local->answerTo(2).value("error").toString(), QStringLiteral("there is no client \"nobody\""));
}

void tst_ServiceAccess::aDamagedAccessFileKeepsTheServiceOnLoopback_data()
{
    QTest::addColumn<QByteArray>("clientsFile");
    QTest::addColumn<QString>("tokenProblem");
    QTest::newRow("clients.json not JSON") << QByteArray("{\"clients\": [ {\"name\": \"desk\"") << QString();
    QTest::newRow("clients.json, an entry without a hash")
        << QByteArray(R"({"clients":[{"name":"desk","role":"operator","made":"2026-01-01T00:00:00Z"}]})") << QString();
    QTest::newRow("clients.json, an unknown role")
        << QByteArray(R"({"clients":[{"name":"desk","role":"owner","made":"2026-01-01T00:00:00Z","tokenSha256":")"
                      + QByteArray(64, 'a') + "\"}]}")
        << QString();
    // This row writes no clients file and instead reports a broken token file through the rig's
    // token problem.
    QTest::newRow("token file") << QByteArray() << QStringLiteral("the token file web-token holds no token");
}

void tst_ServiceAccess::aDamagedAccessFileKeepsTheServiceOnLoopback()
{
    QFETCH(QByteArray, clientsFile);
    QFETCH(QString, tokenProblem);
    Rig rig(clientsFile, tokenProblem);
    QVERIFY(rig.ready);
    QVERIFY(!rig.service.access().damage().isEmpty());
    ControlClient room;
    // The service refuses the room address while anything is damaged, yet still answers on
    // loopback and sends the state there.
    QVERIFY(!room.connectTcp(rig.service.controlPort(), Room));
    ControlClient here;
    QVERIFY(here.connectTcp(rig.service.controlPort()));
    QVERIFY(!here.takeClass(QStringLiteral("state")).isEmpty());
    // The token-file row stops here; the steps below apply to a damaged clients file.
    if (clientsFile.isEmpty())
        return;
    // Kept as it was, and nothing is written over it.
    QByteArray token;
    QString error;
    // Adding a client is refused while the list is damaged, so the broken file is never
    // overwritten with a new list.
    QVERIFY(!rig.service.access().registry().add(QStringLiteral("desk"), AccessRole::Operator, token, error));
    QVERIFY2(error.contains("is damaged"), qPrintable(error));
    QCOMPARE(rig.dir.read(QStringLiteral("clients.json")), clientsFile);
    // Fixed (here: removed), the list lets the service open where it was asked to.
    QVERIFY(QFile::remove(rig.dir.filePath(QStringLiteral("clients.json"))));
    // A fresh ControlClient is tried on each poll until the service, having noticed the removed
    // file, listens on the room address.
    QTRY_VERIFY_WITH_TIMEOUT(ControlClient().connectTcp(rig.service.controlPort(), Room), ControlClient::WaitMs);
}

void tst_ServiceAccess::webTokensCarryTheirRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QByteArray>("how"); // "bearer", "query", "cookie"
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<int>("status");
    QTest::newRow("operator, bearer, route") << "operator" << QByteArray("bearer") << QByteArray("route") << 200;
    QTest::newRow("operator, cookie, route") << "operator" << QByteArray("cookie") << QByteArray("route") << 200;
    QTest::newRow("operator, query, send-hex") << "operator" << QByteArray("query") << QByteArray("send-hex") << 403;
    QTest::newRow("engineer, cookie, send-hex") << "engineer" << QByteArray("cookie") << QByteArray("send-hex") << 200;
    // An empty role does not parse, so a made-up token is sent as the wrong one.
    QTest::newRow("wrong token") << "" << QByteArray("bearer") << QByteArray("route") << 401;
    QTest::newRow("no token") << "" << QByteArray() << QByteArray("route") << 401;
}

void tst_ServiceAccess::webTokensCarryTheirRole()
{
    QFETCH(QString, role);
    QFETCH(QByteArray, how);
    QFETCH(QByteArray, command);
    QFETCH(int, status);
    Rig rig;
    QVERIFY(rig.ready);
    AccessRole::Level level = AccessRole::Operator;
    const QByteArray token = AccessRole::parse(role, level) ? rig.addClient(QStringLiteral("tablet"), level)
                                                            : QByteArray("wrong-token-0123456789abcdefghij");
    QByteArray path = "/api/" + command;
    QByteArray headers;
    // The token goes in a bearer header, in a cookie among other cookies, or in the query string;
    // an empty how sends no token at all.
    if (how == "bearer")
        headers = "Authorization: Bearer " + token + "\r\n";
    else if (how == "cookie")
        headers = "Cookie: theme=dark; matrix_token=" + token + "\r\n";
    else if (how == "query")
        path += "?token=" + token;
    // A route body moves input 2 to output 6; every other command gets a send-hex body.
    const QByteArray body = command == "route" ? R"({"input":2,"outputs":[6]})" : R"({"hex":"C53A03"})";
    const HttpAnswer answer = httpRequest(rig.service.webPort(), "POST", path, headers, body);
    QCOMPARE(answer.status, status);
    const QString error = answer.json.value("error").toString();
    if (status == 403)
        QCOMPARE(error, QStringLiteral("\"send-hex\" needs the engineer role; this client is an operator"));
    if (status == 401)
        QVERIFY2(error.contains(how.isEmpty() ? "matrixd --show-token" : "neither the service's nor a client's"), qPrintable(error));
}

void tst_ServiceAccess::aWebChangeNamesTheClient()
{
    Rig rig;
    QVERIFY(rig.ready);
    const QByteArray token = rig.addClient(QStringLiteral("tablet"), AccessRole::Operator);
    const auto watcher = rig.localClient();
    QVERIFY(watcher);
    const HttpAnswer answer = httpRequest(rig.service.webPort(), "POST", "/api/route", "Authorization: Bearer " + token + "\r\n",
                                          R"({"input":4,"outputs":[7]})");
    QCOMPARE(answer.status, 200);
    // Waits for the routes message that sets output 7 to input 4, skipping anything else that
    // arrives first.
    const QJsonObject change = watcher->take([](const QJsonObject &m) {
        return m.value("class").toString() == QLatin1String("routes") && ControlClient::routesIn(m).value(7) == 4;
    });
    // The origin names the client from the list, then the protocol and the address it came from.
    QVERIFY2(change.value("origin").toString().startsWith("tablet (http 127.0.0.1:"), qPrintable(change.value("origin").toString()));
}

void tst_ServiceAccess::aWebSocketActsByItsClientsRoleUntilRevoked()
{
    Rig rig;
    QVERIFY(rig.ready);
    const QByteArray token = rig.addClient(QStringLiteral("tablet"), AccessRole::Operator);
    QWebSocket socket;
    QList<QJsonObject> inbox;
    connect(&socket, &QWebSocket::textMessageReceived, this,
            [&inbox](const QString &text) { inbox << QJsonDocument::fromJson(text.toUtf8()).object(); });
    // A WebSocket carries its token in the query string; the port is filled in before the token so
    // both land in the right place.
    socket.open(QUrl(QStringLiteral("ws://127.0.0.2:%1/ws?token=%2").arg(rig.service.webPort()).arg(QString::fromLatin1(token))));
    QTRY_COMPARE_WITH_TIMEOUT(inbox.size(), 1, ControlClient::WaitMs);
    QCOMPARE(inbox.at(0).value("class").toString(), QStringLiteral("state"));
    socket.sendTextMessage(QStringLiteral(R"({"id":1,"cmd":"send","text":"HWC"})"));
    QTRY_COMPARE_WITH_TIMEOUT(inbox.size(), 2, ControlClient::WaitMs);
    // The socket acts with its client's role: an operator is refused send, as on the control port.
    QCOMPARE(inbox.at(1).value("error").toString(), QStringLiteral("\"send\" needs the engineer role; this client is an operator"));

    const auto local = rig.localClient();
    QVERIFY(local);
    local->request(1, QStringLiteral("clients.revoke"), {{"name", "tablet"}});
    QVERIFY(local->answerTo(1).value("ok").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, ControlClient::WaitMs);
    // Revoking the tablet closes its open WebSocket with a reason that names the client.
    QCOMPARE(socket.closeReason(), QStringLiteral("the client \"tablet\" was revoked"));
}

namespace {

HttpAnswer pair(Rig &rig, const QString &code, const QString &name)
{
    // The code and the name go as one compact JSON object in the POST body.
    const QByteArray body = QJsonDocument(QJsonObject{{"code", code}, {"name", name}}).toJson(QJsonDocument::Compact);
    return httpRequest(rig.service.webPort(), "POST", "/api/pair", "Content-Type: application/json\r\n", body);
}

// The token a pairing answer leaves in its cookie, with what the cookie asks of the browser.
QByteArray cookieToken(const HttpAnswer &answer, QByteArray &attributes)
{
    // The leading \r\n keeps the match off the status line; group 1 takes the token up to the
    // first ';' or CR, group 2 the rest of that header line.
    static const QRegularExpression header(QStringLiteral("\r\nSet-Cookie: matrix_token=([^;\r]+)([^\r]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = header.match(QString::fromLatin1(answer.head));
    attributes = m.captured(2).toLatin1();
    // With no Set-Cookie header both captures are empty, so the token and attributes come back
    // empty.
    return m.captured(1).toLatin1();
}

} // namespace

void tst_ServiceAccess::aBrowserWithoutATokenIsAskedToPair()
{
    Rig rig;
    QVERIFY(rig.ready);
    const HttpAnswer page = httpRequest(rig.service.webPort(), "GET", "/", QByteArray());
    QCOMPARE(page.status, 200);
    QVERIFY2(page.body.contains("<title>Pair this device</title>"), page.body.left(200).constData());
    // The page is the pairing page and not the remote itself, which carries RECONNECT_STEPS.
    QVERIFY(!page.body.contains("RECONNECT_STEPS")); // not the remote itself
    const HttpAnswer api = httpRequest(rig.service.webPort(), "GET", "/api/state", QByteArray());
    QCOMPARE(api.status, 401);
    QVERIFY2(api.json.value("error").toString().contains("pair this device"), qPrintable(api.json.value("error").toString()));
    // The 401 answer holds no routes, so nothing of the state reaches a browser that has not
    // paired.
    QVERIFY(!api.json.contains("routes"));
}

void tst_ServiceAccess::aPairingCodeMakesOneOperator()
{
    Rig rig;
    QVERIFY(rig.ready);
    const QString code = rig.service.offerPairing().code;
    QCOMPARE(pair(rig, code, QString()).status, 400); // a bad name does not use the code up
    // A wrong code is answered 403, and the right code remains open afterwards.
    QCOMPARE(pair(rig, code == "000000" ? "000001" : "000000", "tablet").status, 403);

    const HttpAnswer paired = pair(rig, code, "tablet");
    QCOMPARE(paired.status, 200);
    QCOMPARE(paired.json.value("role").toString(), QStringLiteral("operator"));
    QByteArray attributes;
    const QByteArray token = cookieToken(paired, attributes);
    // The token only exists in the cookie header; at least 32 characters are required.
    QVERIFY2(token.size() >= 32, paired.head.constData());
    QVERIFY2(attributes.contains("HttpOnly") && attributes.contains("SameSite=Strict"), attributes.constData());
    // clients.json does not hold the cookie's token itself, as with clients made by addClient.
    QVERIFY(!rig.dir.read(QStringLiteral("clients.json")).contains(token));

    const QByteArray cookie = "Cookie: matrix_token=" + token + "\r\n";
    QCOMPARE(httpRequest(rig.service.webPort(), "GET", "/api/state", cookie).status, 200);
    const HttpAnswer raw = httpRequest(rig.service.webPort(), "POST", "/api/send-hex", cookie, R"({"hex":"C5 3A 03"})");
    // A paired browser is an operator, so raw bytes are refused with 403 and the role it would
    // need.
    QCOMPARE(raw.status, 403);
    QCOMPARE(raw.json.value("needs").toString(), QStringLiteral("engineer"));

    QCOMPARE(pair(rig, code, "phone").status, 403); // one device only
    const QString next = rig.service.offerPairing().code;
    const HttpAnswer taken = pair(rig, next, "tablet");
    // A name already on the list is refused with 400, and the code stays open for the next try
    // with another name.
    QCOMPARE(taken.status, 400);
    QVERIFY2(taken.json.value("error").toString().contains("paired already"), qPrintable(taken.json.value("error").toString()));
    QCOMPARE(pair(rig, next, "phone").status, 200);
}

void tst_ServiceAccess::wrongPairingCodesBlockTheirAddress()
{
    Rig rig;
    QVERIFY(rig.ready);
    const QString code = rig.service.offerPairing().code;
    const QString wrong = code == "000000" ? "000001" : "000000";
    // Wrong pairing codes count as wrong tokens for the address, and the service logs a warning
    // when it blocks one; ignoreMessage requires that warning to appear.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("wrong tokens from .* its tokens are refused for")));
    for (int i = 0; i < AccessGate::MaxFailures; ++i)
        QCOMPARE(pair(rig, wrong, QStringLiteral("guess %1").arg(i)).status, 403);
    const HttpAnswer blocked = pair(rig, code, "tablet");
    // Once the address is blocked, even the right code gets 429, and the code is not used up.
    QCOMPARE(blocked.status, 429); // the right code too, while the address is blocked
    QVERIFY2(blocked.json.value("error").toString().contains("too many wrong"), qPrintable(blocked.json.value("error").toString()));
}

// The control, web and WebSocket traffic all need a running event loop, and a core application
// without a GUI is enough for that.
QTEST_GUILESS_MAIN(tst_ServiceAccess)
#include "tst_ServiceAccess.moc"
