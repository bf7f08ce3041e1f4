// The service's own protocol, JSON lines, as clients meet it on the TCP port and the local socket:
// the state first, answers by id, errors named, every change announced to every client with who
// made it, locks across sessions, names into the alias file, and the bounds (clients, lines, a
// client that never reads). An in-process service over a device link to the simulator.
#include "ControlClient.h"
#include "MessageLog.h"
#include "ScratchDir.h"
#include "SimProcess.h"
#include "protocol/protocoladapter.h"
#include "service/ControlServer.h"
#include "service/MatrixService.h"
#include "service/PresetWatch.h"
#include "service/ServiceLimits.h"
#include "settings/AliasStore.h"
#include "settings/DeviceFacts.h"
#include "settings/PresetStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The longest any single wait in this suite lasts. The thousand-request test gives its reader
// thread six of these in all, since one request at a time must wait within it.
constexpr int WaitMs = 10000;

// Builds the arguments of a "route" request in the protocol's own numbering. For example,
// routeRequest(2, {1, 5}) is what the simulator reports as "outputs 1, 5 now show input 2".
QJsonObject routeRequest(int input, const QJsonArray &outputs)
{
    return {{QStringLiteral("input"), input}, {QStringLiteral("outputs"), outputs}};
}

// Matches only a "routes" announcement made by the given client. It lets take() skip every other
// message, including changes made by other clients.
bool isRoutesFrom(const QJsonObject &m, const QString &origin)
{
    return m.value(QStringLiteral("class")).toString() == QLatin1String("routes")
           && m.value(QStringLiteral("origin")).toString() == origin;
}

// A socket file nobody listens on, as a service that crashed leaves it.
bool leaveSocketFile(const QString &path)
{
    // Binding a Unix stream socket creates its file. Closing it without listen or unlink leaves
    // that file behind with nothing accepting on it.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The encoded path and its terminating zero must both fit in sun_path. A path exactly as long
    // as the field is therefore refused, not truncated.
    if (name.size() >= int(sizeof address.sun_path))
        return false;
    qstrcpy(address.sun_path, name.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind is tried only on a valid descriptor, and the descriptor is closed either way.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    // A successful bind alone is not enough: the file must really be there for the later listen
    // test to mean anything.
    return bound && QFileInfo::exists(path);
}

// A scratch folder as the process's working folder while it lives, where the service keeps its
// presets.json.
struct WorkingFolder
{
    // Members are initialised in declaration order. So "before" holds the old working folder
    // before dir exists, and "entered" is computed only once dir has been made.
    WorkingFolder() : entered(dir.isValid() && QDir::setCurrent(dir.path())) {}
    // Switches back to the saved folder before the scratch dir member is destroyed, so the process
    // never stays inside a removed folder.
    ~WorkingFolder() { QDir::setCurrent(before); }
    const QString before = QDir::currentPath();
    ScratchDir dir;
    const bool entered;
};

// Collects the preset names in the order the message lists them. A message without a "presets"
// array gives an empty list.
QStringList presetNames(const QJsonObject &message)
{
    QStringList names;
    for (const QJsonValue &preset : message.value(QStringLiteral("presets")).toArray())
        names << preset.toObject().value(QStringLiteral("name")).toString();
    return names;
}

// Counts non-overlapping occurrences. Tests use it on the simulator's output to see how many route
// frames reached the device.
int count(const QString &text, const QString &part)
{
    return text.count(part);
}

// The simulator, a device on it, the service over that device with the alias file of a scratch
// folder, and the control listener on 127.0.0.1 (a free port) and on a local socket in the folder.
struct Rig
{
    // Each step that fails returns early and leaves ready false, which every test checks first.
    // The order matters: the simulator listens before the device connects. Names are attached
    // before the listeners open, so the first state message already carries aliases.
    Rig()
    {
        if (!dir.isValid() || !sim.waitForListening())
            return;
        // Without automatic reconnection, a killed simulator leaves the link lost, as the
        // lost-device test expects.
        device.setAutoReconnect(false);
        if (!device.connectNet(QStringLiteral("127.0.0.1"), QString::number(sim.port())))
            return;
        service.state().attachNames(&names);
        // Port 0 lets the system pick a free TCP port; serverPort() reports the one chosen.
        ready = server.listen(QHostAddress(QHostAddress::LocalHost), 0) && server.listenLocal(localPath());
    }
    QString localPath() const { return dir.filePath(QStringLiteral("control.sock")); }
    // A client on the TCP port that has its state message.
    std::unique_ptr<ControlClient> client()
    {
        // Connects and consumes the state message that comes first. Later take() calls therefore
        // see only what follows it, and a failed connect yields nullptr for QVERIFY.
        auto c = std::make_unique<ControlClient>();
        if (!c->connectTcp(server.serverPort()) || c->takeClass(QStringLiteral("state")).isEmpty())
            return nullptr;
        return c;
    }

    // Declaration order is construction order: service needs device and server needs service. Both
    // are declared after what they use, so they are built after it and destroyed before it.
    ScratchDir dir;
    // The simulator is given port 0, and its actual port is read back with port() wherever the
    // tests need it.
    SimProcess sim{{QStringLiteral("--port"), QStringLiteral("0")}};
    protocoladapter device;
    AliasStore names;
    MatrixService service{device, QStringLiteral("test")};
    ControlServer server{service};
    bool ready = false;
};

} // namespace

// Every slot builds its own Rig, so clients, locks and routes never carry from one test to the
// next.
class tst_ControlServer : public QObject
{
    Q_OBJECT

private slots:
    void theWholeStateComesFirst_data();
    void theWholeStateComesFirst();
    void aLocalSocketInUseIsNotTakenOver();
    void aRouteIsAnsweredByIdOnceTheDeviceTookIt();
    void aClientThatLeavesBeforeItsAnswerHarmsNoOne();
    void everyClientHearsTheChangeWithWhoMadeIt();
    void errorsAreNamed_data();
    void errorsAreNamed();
    void aLostDeviceIsAnnouncedAndNamedInTheAnswer();
    void aLockHoldsAgainstOtherSessions();
    void aLabelIsWrittenToTheAliasFile();
    void presetChangesAreAnnouncedToEveryClient();
    void theWallIsWhatWasLastSentUntilTheDeviceReportsIt();
    void aRecallLeavesLockedOutputsAndSaysWhich();
    void pastTheClientCapANewClientIsRefused();
    void aFullPortMakesRoomByClosingTheOldestUnprovenClient();
    void aSilentClientIsPingedAndDroppedUnlessItAnswers_data();
    void aSilentClientIsPingedAndDroppedUnlessItAnswers();
    void aClientThatNeverReadsIsDroppedAndOthersGoOn();
    void aClientThatSendsThousandsAtOnceAndReadsGetsEveryAnswer();
    void aLineLongerThanTheLimitDropsThatClient_data();
    void aLineLongerThanTheLimitDropsThatClient();
};

void tst_ControlServer::theWholeStateComesFirst_data()
{
    // The same checks run once per transport, so the state message must not depend on how a client
    // connected.
    QTest::addColumn<bool>("local");
    QTest::newRow("TCP port") << false;
    QTest::newRow("local socket") << true;
}

void tst_ControlServer::theWholeStateComesFirst()
{
    QFETCH(bool, local);
    Rig rig;
    QVERIFY(rig.ready);
    // Aliases are stored zero-based: alias 0 is input 1, which the state then lists as "Camera"
    // and marks as named.
    QVERIFY(rig.names.setInputAlias(0, QStringLiteral("Camera")));
    ControlClient c;
    QVERIFY(local ? c.connectLocal(rig.localPath()) : c.connectTcp(rig.server.serverPort()));
    // Plain take() returns the very first message without filtering, so it must be the state.
    const QJsonObject first = c.take();

    QCOMPARE(first.value("class").toString(), QStringLiteral("state"));
    QCOMPARE(first.value("routes").toArray().size(), DeviceFacts::OutputCount);
    QCOMPARE(first.value("inputs").toArray().size(), DeviceFacts::InputCount);
    QCOMPARE(first.value("outputs").toArray().size(), DeviceFacts::OutputCount);
    // Index 0 is output 1; no session holds it yet.
    QCOMPARE(first.value("locks").toArray().at(0).toString(), QStringLiteral("none"));
    // Names: the operator's, or the English default, with each port's default in every language.
    QCOMPARE(first.value("inputs").toArray().at(0).toString(), QStringLiteral("Camera"));
    QCOMPARE(first.value("inputs").toArray().at(1).toString(), QStringLiteral("Input 2"));
    QCOMPARE(first.value("inputs").toArray().at(4).toString(), QStringLiteral("4 Channels"));
    QCOMPARE(first.value("outputs").toArray().at(15).toString(), QStringLiteral("Output 16"));
    // One flag per input, true only where an operator alias exists, not where a default name is
    // shown.
    QCOMPARE(first.value("inputNamed").toArray(), (QJsonArray{true, false, false, false, false}));
    QCOMPARE(first.value("outputNamed").toArray().size(), DeviceFacts::OutputCount);
    QCOMPARE(first.value("outputNamed").toArray().at(15), QJsonValue(false));
    const QJsonObject secondInput{{"en", "Input 2"}, {"zh_CN", "输入 2"}, {"zh_TW", "輸入 2"}};
    QCOMPARE(first.value("inputDefaults").toArray().at(1).toObject(), secondInput);
    QCOMPARE(first.value("inputDefaults").toArray().at(0).toObject().value("en").toString(), QStringLiteral("Input 1"));
    QCOMPARE(first.value("inputDefaults").toArray().at(4).toObject().value("zh_CN").toString(), QStringLiteral("4 通道"));
    QCOMPARE(first.value("outputDefaults").toArray().at(15).toObject().value("zh_TW").toString(), QStringLiteral("輸出 16"));
    const QJsonObject link = first.value("link").toObject();
    QCOMPARE(link.value("up").toBool(), true);
    // The target is the simulator's host and port exactly as the device link dialled them.
    QCOMPARE(link.value("target").toString(), QStringLiteral("127.0.0.1:%1").arg(rig.sim.port()));
    QCOMPARE(first.value("device").toObject().value("inputs").toInt(), DeviceFacts::InputCount);
}

void tst_ControlServer::aLocalSocketInUseIsNotTakenOver()
{
    Rig rig;
    QVERIFY(rig.ready);
    // A second server sharing the same service, used to try to claim a socket path the first one
    // already serves.
    ControlServer second(rig.service);
    QVERIFY(!second.listenLocal(rig.localPath()));
    QCOMPARE(second.errorString(), QStringLiteral("local socket %1: another service listens there").arg(rig.localPath()));
    ControlClient c;
    // The refused attempt left the first listener intact: a new client still reaches it and gets
    // its state.
    QVERIFY(c.connectLocal(rig.localPath()));
    QVERIFY(!c.takeClass(QStringLiteral("state")).isEmpty());

    // The socket file of a service that ended without removing it is no obstacle.
    const QString stale = rig.dir.filePath(QStringLiteral("stale.sock"));
    // Recreates what a crashed service leaves behind: a socket file with no listener. listenLocal
    // must tell it apart from a live service and take the path over.
    QVERIFY(leaveSocketFile(stale));
    QVERIFY(second.listenLocal(stale));
    ControlClient d;
    QVERIFY(d.connectLocal(stale));
    QVERIFY(!d.takeClass(QStringLiteral("state")).isEmpty());
}

void tst_ControlServer::aRouteIsAnsweredByIdOnceTheDeviceTookIt()
{
    Rig rig;
    QVERIFY(rig.ready);
    auto c = rig.client();
    QVERIFY(c);
    // Ids are chosen by the client; answerTo(7) waits for the answer carrying that id and skips
    // announcements in between.
    c->request(7, QStringLiteral("route"), routeRequest(2, {1, 5}));
    const QJsonObject answer = c->answerTo(7);

    QCOMPARE(answer.value("ok").toBool(), true);
    QVERIFY(!answer.contains("error"));
    // The answer came once the frame was written: the simulator has it or is about to.
    QVERIFY(!rig.sim.expectNext(QRegularExpression("route table: outputs 1, 5 now show input 2")).isEmpty());
    // Requests that carry no frame are answered by id as well, in the order they were asked.
    c->request(8, QStringLiteral("state"));
    c->request(9, QStringLiteral("route"), routeRequest(3, {16}));
    // The answer to "state" wraps the whole state object under its own "state" key.
    QCOMPARE(c->answerTo(8).value("state").toObject().value("class").toString(), QStringLiteral("state"));
    QCOMPARE(c->answerTo(9).value("ok").toBool(), true);
    QVERIFY(!rig.sim.expectNext(QRegularExpression("route table: output 16 now shows input 3")).isEmpty());
    // Each id must be answered exactly once, not once per internal step.
    QCOMPARE(c->answerCount(7), 1);
    QCOMPARE(c->answerCount(9), 1);
}

void tst_ControlServer::aClientThatLeavesBeforeItsAnswerHarmsNoOne()
{
    Rig rig;
    QVERIFY(rig.ready);
    auto leaving = rig.client();
    auto staying = rig.client();
    QVERIFY(leaving && staying);
    // The name is saved now because the client object is gone once reset. It is the origin the
    // staying client will see on the change.
    const QString leaver = leaving->serviceName();
    leaving->request(1, QStringLiteral("route"), routeRequest(2, {6}));
    leaving->request(2, QStringLiteral("resolution"), {{"index", 1}});
    // Gone while its operations are on the device (each has a pause of the device's own).
    QVERIFY(QTest::qWaitFor([&] { return !rig.service.queue().idle(); }, WaitMs));
    leaving.reset();

    // What it asked for is still carried out, and the others hear of it.
    const QJsonObject change = staying->take([&](const QJsonObject &m) { return isRoutesFrom(m, leaver); });
    // routesIn uses the protocol's one-based numbers: output 6 now shows input 2.
    QCOMPARE(ControlClient::routesIn(change).value(6), 2);
    // The queued resolution request must also finish before the staying client routes output 6, so
    // the two requests do not interleave.
    QVERIFY(QTest::qWaitFor([&] { return rig.service.queue().idle(); }, WaitMs));
    staying->request(3, QStringLiteral("route"), routeRequest(3, {6}));
    QVERIFY(staying->answerTo(3).value("ok").toBool());
}

void tst_ControlServer::everyClientHearsTheChangeWithWhoMadeIt()
{
    Rig rig;
    QVERIFY(rig.ready);
    auto a = rig.client();
    auto b = rig.client();
    QVERIFY(a && b);
    ControlClient local;
    QVERIFY(local.connectLocal(rig.localPath()));
    QVERIFY(!local.takeClass("state").isEmpty());

    a->request(1, QStringLiteral("route"), routeRequest(4, {3}));
    QVERIFY(a->answerTo(1).value("ok").toBool());
    // The client that made the change hears the announcement too, not only its answer, and so does
    // the local-socket client.
    for (ControlClient *c : {a.get(), b.get(), &local}) {
        const QJsonObject change = c->take([&](const QJsonObject &m) { return isRoutesFrom(m, a->serviceName()); });
        QVERIFY2(!change.isEmpty(), qPrintable(a->serviceName()));
        QCOMPARE(ControlClient::routesIn(change).value(3), 4);
    }
    // A change from the local socket names that client.
    local.request(2, QStringLiteral("route"), routeRequest(5, {3}));
    QVERIFY(local.answerTo(2).value("ok").toBool());
    // A local-socket client is named "control local" as its origin.
    const QJsonObject change = b->take([](const QJsonObject &m) { return isRoutesFrom(m, QStringLiteral("control local")); });
    QCOMPARE(ControlClient::routesIn(change).value(3), 5);
}

void tst_ControlServer::errorsAreNamed_data()
{
    // Columns: the raw line, the id the answer must echo (null when the line is not a JSON
    // object), and the start of the expected error text.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QJsonValue>("id");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown command") << QByteArray(R"({"id": 1, "cmd": "fly"})") << QJsonValue(1) << R"(unknown command "fly")";
    // With no "cmd", the error names an empty command, and a string id is echoed as a string.
    QTest::newRow("no command") << QByteArray(R"({"id": "x"})") << QJsonValue("x") << R"(unknown command "")";
    QTest::newRow("input out of range") << QByteArray(R"({"id": 2, "cmd": "route", "input": 6, "outputs": [1]})")
                                        << QJsonValue(2) << R"("input" must be a whole number from 1 to 5)";
    QTest::newRow("input 0") << QByteArray(R"({"id": 3, "cmd": "route", "input": 0, "outputs": [1]})") << QJsonValue(3)
                             << R"("input" must be a whole number from 1 to 5)";
    QTest::newRow("output out of range") << QByteArray(R"({"id": 4, "cmd": "route", "input": 1, "outputs": [2, 17]})")
                                         << QJsonValue(4) << R"("output" must be a whole number from 1 to 16)";
    QTest::newRow("no outputs") << QByteArray(R"({"id": 5, "cmd": "route", "input": 1, "outputs": []})") << QJsonValue(5)
                                << R"("outputs" must list 1 to 16 outputs)";
    QTest::newRow("fractional input") << QByteArray(R"({"id": 6, "cmd": "route", "input": 1.5, "outputs": [1]})")
                                      << QJsonValue(6) << R"("input" must be a whole number from 1 to 5)";
    // 1e300 is far beyond any int, so a conversion that wrapped or clamped must not land inside
    // the valid range.
    QTest::newRow("input past any whole number") << QByteArray(R"({"id": 7, "cmd": "route", "input": 1e300, "outputs": [1]})")
                                                 << QJsonValue(7) << R"("input" must be a whole number from 1 to 5)";
    QTest::newRow("output far below") << QByteArray(R"({"id": 8, "cmd": "route", "input": 1, "outputs": [-1e300]})")
                                      << QJsonValue(8) << R"("output" must be a whole number from 1 to 16)";
    QTest::newRow("not JSON") << QByteArray("route 1 2") << QJsonValue() << "not a JSON object";
    QTest::newRow("a JSON array") << QByteArray("[1, 2]") << QJsonValue() << "not a JSON object";
    // The length is given explicitly because the bytes begin with a NUL, which would otherwise end
    // the array at once.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4) << QJsonValue() << "not a JSON object";
}

void tst_ControlServer::errorsAreNamed()
{
    QFETCH(QByteArray, line);
    QFETCH(QJsonValue, id);
    QFETCH(QString, error);
    Rig rig;
    QVERIFY(rig.ready);
    auto c = rig.client();
    QVERIFY(c);
    // Counting route frames before the bad line proves afterwards that only the follow-up request
    // reached the device.
    const int routesBefore = count(rig.sim.output(), QStringLiteral("route table"));
    // Lines may end in CRLF as well as LF.
    c->sendRaw(line + "\r\n");
    const QJsonObject answer = c->takeClass(QStringLiteral("answer"));

    QCOMPARE(answer.value("id"), id);
    // toBool(true) defaults to true, so an answer missing "ok" fails the comparison instead of
    // passing.
    QCOMPARE(answer.value("ok").toBool(true), false);
    QVERIFY2(answer.value("error").toString().startsWith(error), qPrintable(answer.value("error").toString()));
    // The session goes on, and nothing of the refused request reached the device.
    c->request(100, QStringLiteral("route"), routeRequest(5, {8}));
    QVERIFY(c->answerTo(100).value("ok").toBool());
    QVERIFY(!rig.sim.expectNext(QRegularExpression("route table: output 8 now shows input 5")).isEmpty());
    // Exactly one new route frame: the one from request 100.
    QCOMPARE(count(rig.sim.output(), QStringLiteral("route table")), routesBefore + 1);
}

void tst_ControlServer::aLostDeviceIsAnnouncedAndNamedInTheAnswer()
{
    Rig rig;
    QVERIFY(rig.ready);
    auto c = rig.client();
    QVERIFY(c);
    // With reconnection off in Rig, killing the simulator leaves the link down for the rest of the
    // test.
    rig.sim.kill();
    const QJsonObject link = c->takeClass(QStringLiteral("link"));
    QCOMPARE(link.value("link").toObject().value("up").toBool(true), false);
    QCOMPARE(link.value("link").toObject().value("state").toString(), QStringLiteral("lost"));

    c->request(3, QStringLiteral("route"), routeRequest(2, {4}));
    const QJsonObject answer = c->answerTo(3);
    QCOMPARE(answer.value("ok").toBool(true), false);
    const QString error = answer.value("error").toString();
    // The error names the target whose link was lost, not just a generic failure.
    QVERIFY2(error.startsWith(QStringLiteral("the link to 127.0.0.1:%1 was lost").arg(rig.sim.port())), qPrintable(error));
    // What the device never got is not announced as its route.
    for (const QJsonObject &m : c->received())
        QVERIFY(m.value("class").toString() != QLatin1String("routes"));
}

void tst_ControlServer::aLockHoldsAgainstOtherSessions()
{
    Rig rig;
    QVERIFY(rig.ready);
    auto a = rig.client();
    auto b = rig.client();
    QVERIFY(a && b);
    const QJsonObject lockOutput3{{"output", 3}, {"lock", "lock"}};
    a->request(1, QStringLiteral("lock"), lockOutput3);
    QVERIFY(a->answerTo(1).value("ok").toBool());
    // Each session sees the lock as its own or another's.
    QCOMPARE(a->takeClass("lock").value("lock").toString(), QStringLiteral("mine"));
    const QJsonObject seenByB = b->takeClass("lock");
    QCOMPARE(seenByB.value("lock").toString(), QStringLiteral("other"));
    QCOMPARE(seenByB.value("output").toInt(), 3);
    QCOMPARE(seenByB.value("origin").toString(), a->serviceName());

    b->request(2, QStringLiteral("route"), routeRequest(2, {1, 3}));
    // A route that touches a locked output is answered with an error naming that output.
    QCOMPARE(b->answerTo(2).value("error").toString(), QStringLiteral("output 3 is locked by another client"));
    b->request(3, QStringLiteral("lock"), lockOutput3);
    QCOMPARE(b->answerTo(3).value("ok").toBool(true), false);
    b->request(4, QStringLiteral("lock"), {{"output", 3}, {"lock", "unlock"}});
    // Unlocking another session's lock is refused, with an error that mentions force.
    QVERIFY(b->answerTo(4).value("error").toString().contains("force"));
    a->request(5, QStringLiteral("route"), routeRequest(2, {3}));
    // The holder itself routes to its own locked output without hindrance.
    QVERIFY(a->answerTo(5).value("ok").toBool());
    QVERIFY(!rig.sim.expectNext(QRegularExpression("route table: output 3 now shows input 2")).isEmpty());

    // The lock goes with the session that held it.
    a.reset();
    QCOMPARE(b->takeClass("lock").value("lock").toString(), QStringLiteral("none"));
    b->request(6, QStringLiteral("route"), routeRequest(4, {3}));
    QVERIFY(b->answerTo(6).value("ok").toBool());
}

void tst_ControlServer::aLabelIsWrittenToTheAliasFile()
{
    Rig rig;
    QVERIFY(rig.ready);
    auto a = rig.client();
    auto b = rig.client();
    QVERIFY(a && b);
    // Protocol ports are one-based, so port 2 is stored as output alias 1 in the file.
    a->request(1, QStringLiteral("label.set"), {{"kind", "output"}, {"port", 2}, {"name", "Stage left"}});
    QVERIFY(a->answerTo(1).value("ok").toBool());
    const QJsonObject label = b->takeClass("label");
    QCOMPARE(label.value("kind").toString(), QStringLiteral("output"));
    QCOMPARE(label.value("port").toInt(), 2);
    QCOMPARE(label.value("name").toString(), QStringLiteral("Stage left"));
    QCOMPARE(label.value("origin").toString(), a->serviceName());
    QCOMPARE(label.value("named"), QJsonValue(true));
    // The announcement carries the port's default names, so clients can show one when the alias is
    // cleared.
    QCOMPARE(label.value("defaults").toObject().value("zh_CN").toString(), QStringLiteral("输出 2"));
    AliasStore reread; // the file as it is now, read afresh
    QCOMPARE(reread.outputAlias(1), QStringLiteral("Stage left"));

    // A name cleared: every client is told the port is unnamed again.
    a->request(4, QStringLiteral("label.set"), {{"kind", "output"}, {"port", 2}, {"name", ""}});
    QVERIFY(a->answerTo(4).value("ok").toBool());
    const QJsonObject cleared = b->takeClass("label");
    // An empty name clears the alias. The announcement then falls back to the English default,
    // marks the port unnamed, and the file no longer holds it.
    QCOMPARE(cleared.value("name").toString(), QStringLiteral("Output 2"));
    QCOMPARE(cleared.value("named"), QJsonValue(false));
    QCOMPARE(AliasStore().outputAlias(1), QString());

    // A port one past the last input and an unknown kind are both refused.
    a->request(2, QStringLiteral("label.set"), {{"kind", "input"}, {"port", DeviceFacts::InputCount + 1}, {"name", "x"}});
    QCOMPARE(a->answerTo(2).value("ok").toBool(true), false);
    a->request(3, QStringLiteral("label.set"), {{"kind", "wall"}, {"port", 1}, {"name", "x"}});
    QCOMPARE(a->answerTo(3).value("ok").toBool(true), false);
}

// Saved, renamed or deleted by one client, or written by another program: every client is told the
// whole list, with who changed it when a client did. A file that does not read changes nothing.
void tst_ControlServer::presetChangesAreAnnouncedToEveryClient()
{
    WorkingFolder folder; // presets.json is the working folder's
    QVERIFY(folder.entered);
    Rig rig;
    QVERIFY(rig.ready);
    auto a = rig.client();
    auto b = rig.client();
    QVERIFY(a && b);

    // Each step's command and arguments, with the whole list every client must be told afterwards,
    // in order.
    const struct
    {
        const char *command;
        QJsonObject arguments;
        QStringList after;
    } changes[] = {
        {"preset.save", {{"name", "Lecture"}}, {"Lecture"}},
        {"preset.save", {{"name", "Panel"}}, {"Lecture", "Panel"}},
        {"preset.rename", {{"name", "Lecture"}, {"to", "Keynote"}}, {"Keynote", "Panel"}},
        {"preset.delete", {{"name", "Panel"}}, {"Keynote"}},
    };
    // The id increases with every step, so each answerTo waits for that step's own answer.
    int id = 0;
    for (const auto &change : changes) {
        a->request(++id, QLatin1String(change.command), change.arguments);
        QVERIFY2(a->answerTo(id).value("ok").toBool(), change.command);
        // Both the client that acted and the other one receive the full list with a as origin, not
        // just the single preset that changed.
        for (ControlClient *c : {a.get(), b.get()}) {
            const QJsonObject told = c->takeClass(QStringLiteral("presets"));
            QCOMPARE(presetNames(told), change.after);
            QCOMPARE(told.value("origin").toString(), a->serviceName());
        }
    }

    // A separate store on the same presets.json stands in for another program. Its write reaches
    // clients only through the file being watched, so no origin is given.
    PresetStore elsewhere; // another program on the same folder
    elsewhere.load();
    Preset wall;
    wall.name = QStringLiteral("Wall only");
    wall.hasWall = true;
    QVERIFY(elsewhere.put(wall));
    const QJsonObject told = b->takeClass(QStringLiteral("presets"));
    QCOMPARE(presetNames(told), (QStringList{"Keynote", "Wall only"}));
    QVERIFY(!told.contains("origin"));

    // Truncated JSON is written into the file. No presets message may follow within three settle
    // periods plus a margin, and the service must not rewrite the file.
    QVERIFY(folder.dir.write("presets.json", "{\"presets\": ["));
    QVERIFY(b->takeClass(QStringLiteral("presets"), 3 * PresetWatch::SettleMs + 500).isEmpty());
    QCOMPARE(folder.dir.read("presets.json"), QByteArray("{\"presets\": ["));
}

// A preset recall sets the wall as a wall command does: every client hears the recalled layout as
// assumed, from the client that recalled it, and as reported once a status read returns it.
void tst_ControlServer::theWallIsWhatWasLastSentUntilTheDeviceReportsIt()
{
    WorkingFolder folder; // presets.json is the working folder's
    QVERIFY(folder.entered);
    Rig rig;
    QVERIFY(rig.ready);
    auto a = rig.client();
    auto b = rig.client();
    QVERIFY(a && b);
    // Wall arguments without gaps; only rows and columns vary between steps.
    const auto wallOf = [](int rows, int columns) {
        return QJsonObject{{"rows", rows}, {"columns", columns}, {"rowGap", 0}, {"columnGap", 0}};
    };
    a->request(1, QStringLiteral("wall"), wallOf(2, 2));
    QVERIFY(a->answerTo(1).value("ok").toBool());
    a->request(2, QStringLiteral("preset.save"), {{"name", "Two by two"}});
    QVERIFY(a->answerTo(2).value("ok").toBool());
    // After saving 2x2 the wall is set to 3x3, so the recall must really change it back.
    a->request(3, QStringLiteral("wall"), wallOf(3, 3));
    QVERIFY(a->answerTo(3).value("ok").toBool());
    // Returns a predicate for a wall announcement with the given rows. The reported flag separates
    // a layout only sent (false) from one read back from the device (true).
    const auto isWall = [](int rows, bool reported) {
        return [=](const QJsonObject &m) {
            const QJsonObject w = m.value("wall").toObject();
            return m.value("class").toString() == QLatin1String("wall") && w.value("rows").toInt() == rows
                   && w.value("reported").toBool() == reported;
        };
    };
    QVERIFY(!b->take(isWall(3, false)).isEmpty());

    a->request(4, QStringLiteral("preset.recall"), {{"name", "Two by two"}});
    QVERIFY(a->answerTo(4).value("ok").toBool());
    const QJsonObject recalled = b->take(isWall(2, false));
    QVERIFY(!recalled.isEmpty());
    QCOMPARE(recalled.value("origin").toString(), a->serviceName());
    // The service's own state already shows the recalled rows before any device report.
    QCOMPARE(rig.service.state().wall().row, 2);

    // A status read makes the device report its wall, after which clients hear it as reported.
    a->request(5, QStringLiteral("status"));
    QVERIFY(a->answerTo(5).value("ok").toBool());
    QVERIFY(!b->take(isWall(2, true)).isEmpty());
}

// A preset recall leaves an output another client holds as it is, and its answer names it; the
// client that holds the lock recalls over it.
void tst_ControlServer::aRecallLeavesLockedOutputsAndSaysWhich()
{
    WorkingFolder folder; // presets.json is the working folder's
    QVERIFY(folder.entered);
    Rig rig;
    QVERIFY(rig.ready);
    auto a = rig.client();
    auto b = rig.client();
    QVERIFY(a && b);
    // Outputs 1 to 4 are put on input 2 and saved, then moved to input 1. Output 3 is then locked
    // by a, so a recall by b has something to skip.
    a->request(1, QStringLiteral("route"), routeRequest(2, {1, 2, 3, 4}));
    QVERIFY(a->answerTo(1).value("ok").toBool());
    a->request(2, QStringLiteral("preset.save"), {{"name", "All on 2"}});
    QVERIFY(a->answerTo(2).value("ok").toBool());
    a->request(3, QStringLiteral("route"), routeRequest(1, {1, 2, 3, 4}));
    QVERIFY(a->answerTo(3).value("ok").toBool());
    a->request(4, QStringLiteral("lock"), {{"output", 3}, {"lock", "lock"}});
    QVERIFY(a->answerTo(4).value("ok").toBool());

    b->request(5, QStringLiteral("preset.recall"), {{"name", "All on 2"}});
    const QJsonObject answer = b->answerTo(5);
    QVERIFY(answer.value("ok").toBool());
    // The answer lists the skipped output in the protocol's numbering, and its note names it too.
    QCOMPARE(answer.value("skipped").toArray(), QJsonArray{3});
    QVERIFY2(answer.value("note").toString().contains("3"), qPrintable(answer.value("note").toString()));
    // state().routes() is zero-based in both keys and values. value(2) == 0 means output 3 still
    // shows input 1, and value 0 or 3 == 1 means input 2.
    const QMap<int, int> routes = rig.service.state().routes();
    QCOMPARE(routes.value(2), 0); // output 3 kept input 1
    QCOMPARE(routes.value(0), 1); // the others took input 2
    QCOMPARE(routes.value(3), 1);

    // The lock holder recalls the same preset: nothing is skipped and output 3 takes input 2.
    a->request(6, QStringLiteral("preset.recall"), {{"name", "All on 2"}});
    const QJsonObject own = a->answerTo(6);
    QVERIFY(own.value("ok").toBool());
    QVERIFY(!own.contains("skipped"));
    QCOMPARE(rig.service.state().routes().value(2), 1);
}

void tst_ControlServer::pastTheClientCapANewClientIsRefused()
{
    Rig rig;
    QVERIFY(rig.ready);
    // Created before any client connects, so every log line from here on is captured.
    MessageLog log;
    std::vector<std::unique_ptr<ControlClient>> clients;
    // Fills the TCP port to exactly its cap; each client must still get its state.
    for (int i = 0; i < ServiceLimits::MaxClients; ++i) {
        clients.push_back(rig.client());
        QVERIFY2(clients.back(), qPrintable(QString::number(i)));
    }
    ControlClient refused;
    QVERIFY(refused.connectTcp(rig.server.serverPort()));
    // The extra client is accepted at the socket level, then closed without receiving a single
    // message.
    QVERIFY(refused.waitForDisconnected());
    QVERIFY(refused.received().isEmpty());
    QVERIFY(!log.startingWith(QStringLiteral("refused 127.0.0.1")).isEmpty());
    // The local socket has room of its own: this machine's clients are not locked out.
    ControlClient local;
    QVERIFY(local.connectLocal(rig.localPath()));
    QVERIFY(!local.takeClass(QStringLiteral("state")).isEmpty());

    // The ones inside the cap go on; once one leaves, there is room again.
    clients.front()->request(1, QStringLiteral("route"), routeRequest(3, {2}));
    QVERIFY(clients.front()->answerTo(1).value("ok").toBool());
    // The last client admitted still receives announcements, so the refusal did not disturb those
    // inside the cap.
    QVERIFY(!clients.back()->take([](const QJsonObject &m) { return m.value("class").toString() == QLatin1String("routes"); }).isEmpty());
    clients.back().reset();
    // The server notices the departure asynchronously. Each attempt uses a fresh client with a
    // short state wait until one gets in.
    QVERIFY(QTest::qWaitFor(
        [&] {
            ControlClient again;
            return again.connectTcp(rig.server.serverPort()) && !again.takeClass("state", 500).isEmpty();
        },
        WaitMs));
}

// Clients from elsewhere that have not proved who they are cannot keep out one more: the oldest
// of them makes room, and this machine's clients keep their places.
void tst_ControlServer::aFullPortMakesRoomByClosingTheOldestUnprovenClient()
{
    Rig rig;
    QVERIFY(rig.ready);
    // 127.0.0.2 stands for the room's network: its clients prove themselves with a token.
    const QByteArray token("control-suite-token-0123456789abcdef");
    rig.service.access().setWebToken(token);
    ControlServer room(rig.service);
    const QHostAddress roomAddress(QStringLiteral("127.0.0.2"));
    QVERIFY(room.listen(roomAddress, 0));
    MessageLog log;
    ControlClient proven;
    QVERIFY(proven.connectTcp(room.serverPort(), roomAddress));
    proven.request(1, QStringLiteral("auth"), {{"token", QString::fromLatin1(token)}});
    QVERIFY(proven.answerTo(1).value("ok").toBool());
    // Each stranger is admitted (its request refused for want of a token) before the next comes.
    const auto stranger = [&room, &roomAddress](ControlClient &c) {
        if (!c.connectTcp(room.serverPort(), roomAddress))
            return false;
        c.request(1, QStringLiteral("state"));
        const QJsonObject answer = c.answerTo(1);
        return !answer.isEmpty() && !answer.value("ok").toBool();
    };
    std::vector<std::unique_ptr<ControlClient>> clients;
    // Starting at 1 because the proven client already holds one place, so the loop brings the port
    // to its cap.
    for (int i = 1; i < ServiceLimits::MaxClients; ++i) {
        clients.push_back(std::make_unique<ControlClient>());
        QVERIFY2(stranger(*clients.back()), qPrintable(QString::number(i)));
    }
    // The part of the client's name after the first space, which is how log lines name a peer.
    const QString oldest = clients.front()->serviceName().section(QLatin1Char(' '), 1);
    ControlClient newcomer;
    // The newcomer is admitted in place of the oldest unproven stranger rather than refused.
    QVERIFY(stranger(newcomer));
    QVERIFY(clients.front()->waitForDisconnected());
    const QStringList drops = log.startingWith(QStringLiteral("dropped %1 because 64 clients are connected to the control port").arg(oldest));
    // Only the oldest is dropped. The next stranger stays, and the proven client is untouched.
    QCOMPARE(drops.size(), 1);
    QCOMPARE(log.startingWith(QStringLiteral("dropped ")).size(), 1);
    QVERIFY(clients.at(1)->isConnected());
    proven.request(2, QStringLiteral("route"), routeRequest(2, {4}));
    QVERIFY(proven.answerTo(2).value("ok").toBool());
    newcomer.request(2, QStringLiteral("ping"));
    // The newcomer can ping without a token.
    QVERIFY(newcomer.answerTo(2).value("ok").toBool());
}

// Any line answers the ping, the ping command too; a client that sends none is dropped, once.
void tst_ControlServer::aSilentClientIsPingedAndDroppedUnlessItAnswers_data()
{
    // The bytes the answering client sends after each ping; every row must count as an answer.
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("an empty line") << QByteArray("\n");
    QTest::newRow("the ping command") << QByteArray(R"({"id": 7, "cmd": "ping"})" "\n");
    QTest::newRow("any request") << QByteArray(R"({"id": 7, "cmd": "state"})" "\n");
    QTest::newRow("a line that is no request") << QByteArray("here\n");
}

void tst_ControlServer::aSilentClientIsPingedAndDroppedUnlessItAnswers()
{
    QFETCH(QByteArray, answer);
    Rig rig;
    QVERIFY(rig.ready);
    // Shortened timings: a ping after 300 ms of silence and 1000 ms to answer it, which the drop
    // line reports as 1 s.
    ServiceLimits::Silence silence;
    silence.controlMs = 300;
    silence.controlAnswerMs = 1000;
    rig.server.setSilence(silence);
    MessageLog log;
    const std::unique_ptr<ControlClient> answering = rig.client();
    const std::unique_ptr<ControlClient> silent = rig.client();
    QVERIFY(answering && silent);
    const QString silentPeer = silent->serviceName().section(QLatin1Char(' '), 1);
    // A ping is exactly {"class":"ping"}, with no id, so it cannot be mistaken for an answer.
    const auto isPing = [](const QJsonObject &m) { return m == QJsonObject{{QStringLiteral("class"), QStringLiteral("ping")}}; };
    QVERIFY(!silent->take(isPing).isEmpty());
    // Three rounds show the answering client is pinged again and again yet stays, well past the
    // silent client's deadline.
    for (int round = 0; round < 3; ++round) {
        QVERIFY2(!answering->take(isPing).isEmpty(), qPrintable(QString::number(round)));
        answering->sendRaw(answer);
    }
    QVERIFY(silent->waitForDisconnected());
    // The log holds exactly one drop line, for the silent client, so neither client is dropped
    // twice.
    QCOMPARE(log.startingWith(QStringLiteral("dropped ")),
             QStringList{QStringLiteral("dropped %1 because it did not answer a ping within 1 s").arg(silentPeer)});
    QVERIFY(answering->isConnected());
    // Rows that carry id 7 must get three answers to it, one per round.
    if (answer.contains("\"id\"")) {
        QVERIFY(answering->answerTo(7).value("ok").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(answering->answerCount(7), 3, WaitMs);
    }
}

void tst_ControlServer::aClientThatNeverReadsIsDroppedAndOthersGoOn()
{
    Rig rig;
    QVERIFY(rig.ready);
    MessageLog log;
    auto reader = rig.client();
    auto stuck = rig.client();
    QVERIFY(reader && stuck);
    const QString stuckPeer = stuck->serviceName().section(QLatin1Char(' '), 1);
    // From here on the client leaves everything unread, so the server's unsent output for it
    // grows.
    stuck->stopReading();
    // Each "state" request is answered with the whole state: far more than the client reads, and
    // than the kernel's buffers on both ends of the connection hold (answers go to the kernel at
    // once; the limit counts only what it did not take).
    const QByteArray ask = R"({"cmd": "state"})" "\n";
    // The size of one state message, taken from the reader's first message, which is its state.
    const int state = int(QJsonDocument(reader->received().first()).toJson(QJsonDocument::Compact).size());
    // Enough requests to produce 32 times the unsent-output limit in answers. For example, a
    // 2000-byte state and a 1,000,000-byte limit would mean 16,000 requests.
    const int requests = int(32 * ServiceLimits::MaxUnsentOutput / state);
    for (int i = 0; i < requests; ++i)
        stuck->sendRaw(ask);
    QVERIFY(stuck->waitForDisconnected());
    const QStringList drops = log.startingWith(QStringLiteral("dropped %1 ").arg(stuckPeer));
    // Exactly one drop line for the stuck client, whose reason says it does not read.
    QCOMPARE(drops.size(), 1);
    QVERIFY2(drops.first().contains("does not read"), qPrintable(drops.first()));

    reader->request(1, QStringLiteral("route"), routeRequest(5, {9}));
    QVERIFY(reader->answerTo(1).value("ok").toBool());
    QVERIFY(!rig.sim.expectNext(QRegularExpression("route table: output 9 now shows input 5")).isEmpty());
}

void tst_ControlServer::aLineLongerThanTheLimitDropsThatClient_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("dropped");
    const QByteArray request = R"({"id": 1, "cmd": "state"})";
    // Padding makes the line exactly MaxLineLength bytes before its line end; each "more" row adds
    // one space in front.
    const QByteArray padding(ServiceLimits::MaxLineLength - request.size(), ' ');
    QTest::newRow("a line of the longest length") << padding + request + "\n" << false;
    QTest::newRow("one byte more") << " " + padding + request + "\n" << true;
    QTest::newRow("one byte more, with CRLF") << " " + padding + request + "\r\n" << true;
    // No line end at all, yet one byte too long: the limit applies without waiting for a newline.
    QTest::newRow("a line without an end") << QByteArray(ServiceLimits::MaxLineLength + 1, 'x') << true;
    // Four times the unread-input limit of NUL bytes with no line end anywhere.
    QTest::newRow("binary without a line end") << QByteArray(4 * ServiceLimits::MaxUnreadInput, '\0') << true;
}

void tst_ControlServer::aLineLongerThanTheLimitDropsThatClient()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, dropped);
    Rig rig;
    QVERIFY(rig.ready);
    auto other = rig.client();
    auto c = rig.client();
    QVERIFY(other && c);
    c->sendRaw(line);
    if (dropped) {
        QVERIFY(c->waitForDisconnected());
        // The client received its state and nothing else: no answer and no error before being
        // dropped.
        QVERIFY(c->received().size() == 1); // its state, nothing after it
    } else {
        QCOMPARE(c->answerTo(1).value("ok").toBool(), true);
        QVERIFY(c->isConnected());
    }
    // The other client is served normally whatever happened to c.
    other->request(2, QStringLiteral("route"), routeRequest(2, {12}));
    QVERIFY(other->answerTo(2).value("ok").toBool());
}

// Answers pile up while one read's requests are handled; a client that reads them (in a program
// of its own, here a thread) is not taken for one that does not.
void tst_ControlServer::aClientThatSendsThousandsAtOnceAndReadsGetsEveryAnswer()
{
    Rig rig;
    QVERIFY(rig.ready);
    const QByteArray request = R"({"id":1,"cmd":"state"})";
    // Each line is 23 bytes at id 1. Ids of more digits make lines longer, so the whole batch
    // written at once exceeds MaxUnreadInput.
    const int requests = int(ServiceLimits::MaxUnreadInput / (request.size() + 1));
    std::atomic<bool> ended{false};
    QByteArray received;
    // A thread with its own socket and blocking calls, because the main thread must keep running
    // the event loop the server needs. The port is copied in.
    std::thread peer([&, port = rig.server.serverPort()] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(WaitMs)) {
            QByteArray lines;
            for (int k = 0; k < requests; ++k)
                lines += R"({"id":)" + QByteArray::number(k) + R"(,"cmd":"state"})" + '\n';
            socket.write(lines);
            // The text the final answer should carry; reading stops once it appears or a read
            // times out.
            const QByteArray last = R"("id":)" + QByteArray::number(requests - 1) + ',';
            while (!received.contains(last) && socket.waitForReadyRead(WaitMs))
                received += socket.readAll();
        }
        // Set on every path, so the main thread's wait ends even when the connection failed.
        ended = true;
    });
    // qWaitFor keeps processing events while waiting, so the server can handle the thread's
    // requests. The join comes before any check, so the thread never outlives the test.
    const bool settled = QTest::qWaitFor([&] { return ended.load(); }, 6 * WaitMs);
    peer.join();
    QVERIFY(settled);
    // Every request must get exactly one answer: none lost, none duplicated.
    QCOMPARE(received.count("\"class\":\"answer\""), requests);
}

// Runs the suite under QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(tst_ControlServer)
#include "tst_ControlServer.moc"
