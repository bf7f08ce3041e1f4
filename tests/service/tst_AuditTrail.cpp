// Who changed what, as the service keeps it from every surface: a control client, a Videohub
// client and the process's own operator each leave one record of each change, as they asked it
// and with its outcome, refusals too; the log is read back through the control protocol and
// over HTTP; a logs folder that cannot be written stops no route. An in-process service over the
// simulator, listening on free loopback ports, in a scratch folder.
#include "ControlClient.h"
#include "ScratchDir.h"
#include "SimProcess.h"
#include "VideohubClient.h"
#include "protocol/protocoladapter.h"
#include "service/AuditLog.h"
#include "service/MatrixService.h"
#include "settings/AliasStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Upper bound for every wait in these tests (socket connect, qWaitFor polls), ten seconds; a wait
// that runs out fails the check that made it rather than hanging the run.
constexpr int WaitMs = 10000;

// Members are built in declaration order: the scratch folder, then the simulator, the adapter, the
// name store, and last the service, which takes the adapter by reference and so must come after
// it.
struct Rig
{
    Rig()
    {
        // Any failed step returns early and leaves ready false, so each test's first check stops
        // it before it touches a half-built service.
        if (!dir.isValid() || !sim.waitForListening())
            return;
        device.setAutoReconnect(false);
        if (!device.connectNet(QStringLiteral("127.0.0.1"), QString::number(sim.port())))
            return;
        // Names are attached before startListening, so no client can reach the service while it
        // has no store.
        service.state().attachNames(&names);
        ServiceOptions options;
        // Port 0 on each listener lets the system pick a free port; the tests read the chosen ones
        // back through videohubPort(), controlPort() and webPort().
        options.videohubPort = 0;
        options.controlPort = 0;
        options.httpPort = 0;
        options.serveHttp = true;
        options.advertise = false;
        options.pollSeconds = 0;
        // The local control socket lives inside the scratch folder, so each Rig gets its own path.
        options.localSocketName = dir.filePath(QStringLiteral("control.sock"));
        // ready is true only if the device link opened and startListening succeeded.
        ready = service.startListening(options);
    }
    // Listening stops here, before any member is destroyed, while the adapter the service refers
    // to still exists.
    ~Rig() { service.stopListening(); }

    // True once the service's queue reports idle; false if WaitMs passes first.
    bool waitUntilIdle() { return QTest::qWaitFor([this] { return service.queue().idle(); }, WaitMs); }
    // The records of today's file, in order.
    QList<QJsonObject> records() const
    {
        // The path is built at each call from the scratch folder, AuditLog::Folder and the file
        // name for the current date.
        QFile file(dir.filePath(QString::fromLatin1(AuditLog::Folder) + QLatin1Char('/') + AuditLog::fileName(QDate::currentDate())));
        QList<QJsonObject> lines;
        // A file that does not exist yet gives an empty list, which is what the read-only requests
        // expect to find.
        if (!file.open(QIODevice::ReadOnly))
            return lines;
        // One JSON object per line; the empty piece after the final newline is skipped, and a line
        // that does not parse becomes an empty object.
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                lines << QJsonDocument::fromJson(line).object();
        }
        return lines;
    }
    // A control client on the TCP port with its state message.
    bool open(ControlClient &client) { return client.connectTcp(service.controlPort()) && !client.takeClass("state").isEmpty(); }

    ScratchDir dir;
    // The simulator is started with port 0, and its chosen port is read back through sim.port()
    // when the device connects.
    SimProcess sim{{QStringLiteral("--port"), QStringLiteral("0")}};
    protocoladapter device;
    AliasStore names;
    // "test" is the name later checked as the "who" of the panel's own record.
    MatrixService service{device, QStringLiteral("test")};
    bool ready = false;
};

// Takes the request by value, so the caller's copy keeps its id; the log record is compared
// against the request minus the id it was sent with.
QJsonObject withoutId(QJsonObject request)
{
    request.remove(QStringLiteral("id"));
    return request;
}

// Sixteen entries, one per output, each naming the same input.
QJsonArray inputsForAllOutputs(int input)
{
    QJsonArray inputs;
    for (int k = 0; k < 16; ++k)
        inputs << input;
    return inputs;
}

// One HTTP GET on the web port; the body of the response as JSON, and its status.
QJsonObject httpGet(quint16 port, const QString &target, int &status)
{
    QTcpSocket http;
    http.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    // On a failed connect the object is empty and status is left as the caller set it.
    if (!http.waitForConnected(WaitMs))
        return {};
    // Connection: close makes the server close once it has answered, and that close is what ends
    // the wait below.
    http.write(QStringLiteral("GET %1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n").arg(target).toLatin1());
    QByteArray response;
    (void)QTest::qWaitFor([&] {
        response += http.readAll();
        return http.state() == QAbstractSocket::UnconnectedState;
    }, WaitMs);
    // Picks up any bytes that came in between the last poll and the close.
    response += http.readAll();
    // The status line starts with "HTTP/1.1 " (nine characters), so the three digits after it are
    // the code: "HTTP/1.1 200 OK" gives 200, and an empty response gives 0.
    status = response.mid(9, 3).toInt();
    // The body starts after the first blank line; if there is none, indexOf gives -1 and the text
    // from byte 3 does not parse, so the object comes back empty.
    return QJsonDocument::fromJson(response.mid(response.indexOf("\r\n\r\n") + 4).trimmed()).object();
}

} // namespace

// Each slot builds its own Rig, so every case starts with a fresh scratch folder and an empty log.
class tst_AuditTrail : public QObject
{
    Q_OBJECT

private slots:
    void eachSurfaceLeavesOneRecordOfItsChange();
    void aControlRequestIsRecordedAsItWasAsked_data();
    void aControlRequestIsRecordedAsItWasAsked();
    void aChangeRefusedForALockIsRecordedAsNotTaken();
    void theLogIsReadThroughTheProtocolAndOverHttp();
    void anUnwritableLogsFolderStopsNoRoute();
};

void tst_AuditTrail::eachSurfaceLeavesOneRecordOfItsChange()
{
    Rig rig;
    QVERIFY(rig.ready);
    ControlClient control;
    QVERIFY(rig.open(control));
    control.request(1, QStringLiteral("route"), {{"input", 2}, {"outputs", QJsonArray{1}}});
    QVERIFY(control.answerTo(1).value("ok").toBool());

    VideohubClient videohub;
    QVERIFY(videohub.connectTo(rig.service.videohubPort()));
    QVERIFY(!videohub.prelude().isEmpty());
    videohub.sendBlock(QStringLiteral("VIDEO OUTPUT ROUTING:"), {QStringLiteral("2 3")});
    // Both queued changes must be in the file before the queue is checked for idle.
    QVERIFY(QTest::qWaitFor([&] { return rig.records().size() == 2; }, WaitMs));
    QVERIFY(rig.waitUntilIdle());

    // The panel reaches the device directly, not through the queue.
    QVERIFY(rig.device.switchAudio(2));

    const QList<QJsonObject> records = rig.records();
    QCOMPARE(records.size(), 3); // one each: a queued change is not also kept as the device's own
    QCOMPARE(records.at(0).value("who").toString(), control.serviceName());
    QCOMPARE(records.at(0).value("what").toObject(), QJsonObject({{"cmd", "route"}, {"input", 2}, {"outputs", QJsonArray{1}}}));
    // A Videohub client's "who" carries its own local port, the same host:port that its "address"
    // field holds.
    QCOMPARE(records.at(1).value("who").toString(), QStringLiteral("videohub 127.0.0.1:%1").arg(videohub.socket().localPort()));
    QCOMPARE(records.at(1).value("address").toString(), QStringLiteral("127.0.0.1:%1").arg(videohub.socket().localPort()));
    // The routing block's "2 3" line is recorded in the form routeChange gives for that table.
    QCOMPARE(records.at(1).value("what").toObject(), protocoladapter::routeChange({{2, 3}}));
    QCOMPARE(records.at(2).value("who").toString(), QStringLiteral("test"));
    QCOMPARE(records.at(2).value("role").toString(), QStringLiteral("panel"));
    // The panel is not a network client and has no address, so the field is empty.
    QCOMPARE(records.at(2).value("address").toString(), QString());
    QCOMPARE(records.at(2).value("what").toObject(), QJsonObject({{"cmd", "audio"}, {"audio", 2}}));
    // All three changes were taken: each record has ok set and no error.
    for (const QJsonObject &r : records)
        QVERIFY2(r.value("ok").toBool() && !r.contains("error"), QJsonDocument(r).toJson());
}

void tst_AuditTrail::aControlRequestIsRecordedAsItWasAsked_data()
{
    QTest::addColumn<QJsonObject>("request");
    // Whether the request leaves a record; the reads at the end leave none and still answer ok.
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<bool>("ok");

    const auto row = [](const char *name, const QJsonObject &request, bool recorded, bool ok) {
        QTest::newRow(name) << request << recorded << ok;
    };
    row("route", {{"cmd", "route"}, {"input", 3}, {"outputs", QJsonArray{2, 9}}}, true, true);
    row("routes", {{"cmd", "routes"}, {"routes", inputsForAllOutputs(4)}}, true, true);
    row("one-by-one", {{"cmd", "one-by-one"}}, true, true);
    row("input signal", {{"cmd", "input-signal"}, {"input", "dp"}}, true, true);
    row("wall", {{"cmd", "wall"}, {"rows", 2}, {"columns", 2}, {"rowGap", 0}, {"columnGap", 0}}, true, true);
    row("address", {{"cmd", "address"}, {"open", true}}, true, true);
    row("turn", {{"cmd", "turn"}, {"physical", 2}, {"software", 2}, {"turned", true}}, true, true);
    row("audio", {{"cmd", "audio"}, {"audio", 3}}, true, true);
    row("resolution", {{"cmd", "resolution"}, {"index", 3}}, true, true);
    row("name", {{"cmd", "label.set"}, {"kind", "output"}, {"port", 4}, {"name", "Lobby"}}, true, true);
    row("lock", {{"cmd", "lock"}, {"output", 6}, {"lock", "lock"}}, true, true);
    row("send", {{"cmd", "send"}, {"text", "HWC"}}, true, true);
    row("send-hex", {{"cmd", "send-hex"}, {"hex", "C5 3A 03 12 00 00 14"}}, true, true);
    // The address has an octet of 300, so the card setting is refused, and the refusal is still
    // recorded.
    row("card setting, refused", {{"cmd", "netcard.set"}, {"ip", "10.0.0.300"}, {"mask", "255.0.0.0"}, {"gateway", "10.0.0.1"}},
        true, false);
    row("recall of no preset, refused", {{"cmd", "preset.recall"}, {"name", "nowhere"}}, true, false);
    // Input 99 is out of range, so the route is refused and recorded with its error.
    row("route out of range, refused", {{"cmd", "route"}, {"input", 99}, {"outputs", QJsonArray{1}}}, true, false);
    row("status is a read", {{"cmd", "status"}}, false, true);
    row("the card's settings are a read", {{"cmd", "netcard.get"}}, false, true);
    row("the state is a read", {{"cmd", "state"}}, false, true);
    row("the log is a read", {{"cmd", "log"}}, false, true);
}

void tst_AuditTrail::aControlRequestIsRecordedAsItWasAsked()
{
    QFETCH(QJsonObject, request);
    QFETCH(bool, recorded);
    QFETCH(bool, ok);
    Rig rig;
    QVERIFY(rig.ready);
    ControlClient control;
    QVERIFY(rig.open(control));
    // The id goes in only for the exchange, and answerTo(5) waits for the reply that carries it.
    request.insert("id", 5);
    control.send(request);
    const QJsonObject answer = control.answerTo(5);
    QCOMPARE(answer.value("ok").toBool(), ok);

    // Kept before the client was answered: it is there as the answer is.
    const QList<QJsonObject> records = rig.records();
    // A read must leave the file empty; a change leaves exactly one record.
    QCOMPARE(records.size(), recorded ? 1 : 0);
    if (!recorded)
        return;
    const QJsonObject r = records.first();
    QCOMPARE(r.value("who").toString(), control.serviceName());
    QCOMPARE(r.value("what").toObject(), withoutId(request));
    QCOMPARE(r.value("ok").toBool(), ok);
    // For a request that was taken, neither side has an error, and both values read as empty
    // strings.
    QCOMPARE(r.value("error").toString(), answer.value("error").toString());
}

void tst_AuditTrail::aChangeRefusedForALockIsRecordedAsNotTaken()
{
    Rig rig;
    QVERIFY(rig.ready);
    ControlClient holder, other;
    QVERIFY(rig.open(holder));
    QVERIFY(rig.open(other));
    // The holder's session locks output 5, so a route from any other session to that output is
    // refused.
    holder.request(1, QStringLiteral("lock"), {{"output", 5}, {"lock", "lock"}});
    QVERIFY(holder.answerTo(1).value("ok").toBool());
    other.request(2, QStringLiteral("route"), {{"input", 1}, {"outputs", QJsonArray{5}}});
    QCOMPARE(other.answerTo(2).value("ok").toBool(), false);
    VideohubClient videohub;
    QVERIFY(videohub.connectTo(rig.service.videohubPort()));
    QVERIFY(!videohub.prelude().isEmpty());
    // The Videohub lock block names outputs from zero, so "4 F" forces output 5 open, as the third
    // record shows.
    videohub.sendBlock(QStringLiteral("VIDEO OUTPUT LOCKS:"), {QStringLiteral("4 F")});
    // Three records are expected: the lock, the refused route, and the forced unlock.
    QVERIFY(QTest::qWaitFor([&] { return rig.records().size() == 3; }, WaitMs));

    const QList<QJsonObject> records = rig.records();
    QCOMPARE(records.at(0).value("ok").toBool(), true);
    QCOMPARE(records.at(1).value("who").toString(), other.serviceName());
    QCOMPARE(records.at(1).value("ok").toBool(), false);
    // The refused route keeps the same message the client was given.
    QCOMPARE(records.at(1).value("error").toString(), QStringLiteral("output 5 is locked by another client"));
    // Forcing a lock open is a change of its own, taken.
    QCOMPARE(records.at(2).value("what").toObject(), QJsonObject({{"cmd", "lock"}, {"output", 5}, {"lock", "force"}}));
    QCOMPARE(records.at(2).value("ok").toBool(), true);
}

void tst_AuditTrail::theLogIsReadThroughTheProtocolAndOverHttp()
{
    Rig rig;
    QVERIFY(rig.ready);
    ControlClient control;
    QVERIFY(rig.open(control));
    control.request(1, QStringLiteral("audio"), {{"audio", 1}});
    QVERIFY(control.answerTo(1).value("ok").toBool());
    control.request(2, QStringLiteral("audio"), {{"audio", 2}});
    QVERIFY(control.answerTo(2).value("ok").toBool());
    const QList<QJsonObject> records = rig.records();
    QCOMPARE(records.size(), 2);

    control.request(3, QStringLiteral("log"));
    const QJsonObject all = control.answerTo(3);
    // With no "since", the log returns every record in the file, in file order.
    QCOMPARE(all.value("entries").toArray(), QJsonArray({records.at(0), records.at(1)}));
    QCOMPARE(all.value("max").toInt(), AuditLog::MaxRead);
    // The time of the second record; the entries read back with it include that record, so "since"
    // keeps a record whose time equals it.
    const QString since = records.at(1).value("time").toString();
    control.request(4, QStringLiteral("log"), {{"since", since}});
    QCOMPARE(control.answerTo(4).value("entries").toArray(), QJsonArray({records.at(1)}));
    control.request(5, QStringLiteral("log"), {{"since", "yesterday"}});
    const QJsonObject refused = control.answerTo(5);
    QCOMPARE(refused.value("ok").toBool(), false);
    // A "since" that is not an ISO 8601 time is refused with an error that names the format.
    QVERIFY2(refused.value("error").toString().contains("ISO 8601"), qPrintable(refused.value("error").toString()));

    int status = 0;
    // Percent-encoding keeps any reserved characters in the time intact inside the query string.
    const QString query = QString::fromLatin1(QUrl::toPercentEncoding(since));
    QCOMPARE(httpGet(rig.service.webPort(), "/api/log?since=" + query, status).value("entries").toArray(), QJsonArray({records.at(1)}));
    QCOMPARE(status, 200);
    QCOMPARE(httpGet(rig.service.webPort(), "/api/log", status).value("entries").toArray().size(), 2);
    // toBool(true) makes a missing "ok" count as true and fail the check, so only an explicit
    // false passes.
    QCOMPARE(httpGet(rig.service.webPort(), "/api/log?since=soon", status).value("ok").toBool(true), false);
    QCOMPARE(status, 400);
}

// "logs" taken by a file: nothing can be kept, and routes go on all the same, said once.
void tst_AuditTrail::anUnwritableLogsFolderStopsNoRoute()
{
    Rig rig;
    QVERIFY(rig.ready);
    // A plain file takes the folder's name, so the log folder cannot be created and no record can
    // be written.
    QVERIFY(rig.dir.write(QString::fromLatin1(AuditLog::Folder), "not a folder"));
    int warnings = 0;
    // A message handler is a plain function pointer, and its lambda cannot capture; this static
    // pointer is how it reaches the local counter.
    static int *counted = nullptr;
    counted = &warnings;
    // The previous handler is kept so it can be put back once the routes are done.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg && text.contains(QLatin1String("the audit log cannot be written")))
            ++*counted;
    });
    ControlClient control;
    QVERIFY(rig.open(control));
    // Each pass routes input k+1 to output k (k=1 gives input 2 to output 1), and the simulator
    // must report that change even though its record could not be kept.
    for (int k = 1; k <= 3; ++k) {
        control.request(k, QStringLiteral("route"), {{"input", k + 1}, {"outputs", QJsonArray{k}}});
        const QJsonObject answer = control.answerTo(k);
        QVERIFY2(answer.value("ok").toBool(), qPrintable(answer.value("error").toString()));
        QVERIFY2(!rig.sim.expectNext(QRegularExpression(QStringLiteral("output %1 now shows input %2").arg(k).arg(k + 1))).isEmpty(),
                 qPrintable(rig.sim.output()));
    }
    qInstallMessageHandler(previous);
    // Three records failed to be written, yet the warning appears exactly once.
    QCOMPARE(warnings, 1);
}

// Runs the test object under a console application with no GUI.
QTEST_GUILESS_MAIN(tst_AuditTrail)
#include "tst_AuditTrail.moc"
