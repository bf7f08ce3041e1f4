// matrixd, the service without a window, run as the program it is against the simulator: its
// options, where it listens, a route through its control port, routes read back from a device
// changed around it, a device lost and back, an orderly end on SIGTERM, and the audit log across
// a kill and a restart.
#include "ControlClient.h"
#include "ProgramRun.h"
#include "ScratchDir.h"
#include "SimProcess.h"
#include "protocol/protocoladapter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QtTest>

#include <memory>

namespace {

// Default wait for a log line in waitForLog, and so in controlPort and startInTheRoom as well: 10
// s, which is time enough for matrixd to start and bind its ports.
constexpr int StartWaitMs = 10000;
// The device's reconnect backs off up to 10 s between attempts.
constexpr int ReconnectWaitMs = 30000;

// The programs under test are looked for next to the test executable. applicationDirPath needs the
// QCoreApplication that QTEST_GUILESS_MAIN creates.
QString programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/matrixd");
}

QString matrixctlPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/matrixctl");
}

// matrixd's own lines only, and its local socket in the scratch folder.
QProcessEnvironment environment(const QString &runtimeDir)
{
    // Starts from the test's own environment, so PATH and the rest are passed on, and then changes
    // just the two entries below.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Logging rules set for the test run would change what matrixd writes to standard error, and
    // the tests match that text line by line.
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    // Each test's scratch folder becomes the runtime folder, so the local socket is made where
    // localSocketPath looks for it and no other run's socket is found there.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    return env;
}

// A running matrixd whose log (standard error) is read as it comes.
class Daemon
{
public:
    // Starts the process without waiting for it or checking that it started. Callers learn that it
    // is up only through controlPort or waitForLog, which also stop early when the process has
    // ended. The working folder is the scratch folder too, so any file it makes by a relative path
    // stays in the test's folder.
    Daemon(const QStringList &arguments, const QString &folder)
    {
        process.setProcessEnvironment(environment(folder));
        process.setWorkingDirectory(folder);
        process.start(programPath(), arguments);
    }
    // A failed QVERIFY returns from the slot early, and this destructor then runs. Killing a
    // matrixd that is still running keeps it from holding the simulator's only TCP client slot or
    // its ports into the next test.
    ~Daemon()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // readAllStandardError hands over only the bytes not yet read, so they are added to seen. Each
    // call then returns the whole log from its start, and a match in waitForLog is always the
    // earliest one.
    QString log()
    {
        seen += QString::fromLocal8Bit(process.readAllStandardError());
        return seen;
    }
    // The first match of the pattern in the log, awaited; empty when it did not come.
    QRegularExpressionMatch waitForLog(const QRegularExpression &pattern, int timeoutMs = StartWaitMs)
    {
        QRegularExpressionMatch match;
        // Besides a match, the wait also ends when the process has exited. A matrixd that failed
        // at start then fails the test at once with no match, instead of spending the whole
        // timeout.
        const auto found = [&] {
            match = pattern.match(log());
            return match.hasMatch() || process.state() == QProcess::NotRunning;
        };
        // qWaitFor runs the event loop between checks, and that is what lets QProcess collect new
        // standard-error output. On timeout an empty match is returned, never a partial one.
        return QTest::qWaitFor(found, timeoutMs) ? match : QRegularExpressionMatch();
    }
    // The control port it names once it listens (after the Videohub port); 0 when it never said.
    quint16 controlPort()
    {
        const QRegularExpressionMatch m = waitForLog(QRegularExpression(QStringLiteral("listening on [^\\n]*127\\.0\\.0\\.1:(\\d+) \\(control\\)")));
        return m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
    }
    // Ends it at once, as a crash does: nothing is cleaned up or written after.
    void killNow()
    {
        // On Unix kill() sends SIGKILL, so matrixd gets no chance to clean up. waitForFinished
        // reaps it, so the process is gone before the caller starts another matrixd in the same
        // folder.
        process.kill();
        process.waitForFinished();
    }
    // On Unix terminate() sends SIGTERM and leaves the ending to matrixd's own handling.
    ProgramRun terminate()
    {
        process.terminate();
        ProgramRun run = ProgramRun::finish(process);
        // The bytes already drained by log() can no longer be read from the process, so they are
        // put ahead of what finish collected. That way err holds the log from its start.
        run.err.prepend(log());
        return run;
    }

private:
    // Owned by the Daemon; the destructor makes sure it is not left running.
    QProcess process;
    // Everything read from standard error so far. It only ever grows.
    QString seen;
};

// Port 0 for the control, Videohub and HTTP ports lets the system choose free ports, so the
// control port has to be read back from the log. Tests depend on the order given here: a[0] is the
// link option and a[1] its target, and --control-port is followed by its value.
QStringList deviceArguments(quint16 simPort, int pollSeconds = 0)
{
    return {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:%1").arg(simPort), QStringLiteral("--control-port"),
            QStringLiteral("0"), QStringLiteral("--videohub-port"), QStringLiteral("0"), QStringLiteral("--http-port"),
            QStringLiteral("0"), QStringLiteral("--poll-seconds"), QString::number(pollSeconds)};
}

// The local addresses (as /proc/net/tcp writes them) of the sockets listening on a TCP port.
QStringList listeningAddresses(const QString &table, quint16 port)
{
    // When the table cannot be opened (no /proc, or no tcp6 file when IPv6 is off) the list is
    // empty. For the tcp6 check that counts as nothing listening.
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Compared with the fourth field, the state column. Only sockets in the state this constant
    // names are counted.
    constexpr char Listen[] = "0A";
    // The port as four upper-case hex digits, zero-padded: 6800 becomes "1A90", the way the local
    // address column ends (":1A90").
    const QString portHex = QStringLiteral("%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    QStringList found;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // simplified() removes the leading blanks and joins runs of spaces into one. The fields
        // then are: index, local address, remote address, state. The header has "st" in the state
        // field and never matches, and the empty last line has too few fields.
        const QStringList f = QString::fromLatin1(line).simplified().split(QLatin1Char(' '));
        // Only the local address field is checked, and the colon makes sure the hex port is
        // compared as a whole field rather than the tail of a longer value.
        if (f.size() > 3 && f.at(3) == QLatin1String(Listen) && f.at(1).endsWith(QLatin1Char(':') + portHex))
            found << f.at(1).section(QLatin1Char(':'), 0, 0);
    }
    // The address part before the colon, for each listening socket that matches. An empty list
    // means nothing listens on that port.
    return found;
}

QString localSocketPath(const ScratchDir &dir, quint16 simPort)
{
    return dir.filePath(QStringLiteral("matrixd-127.0.0.1_%1.sock").arg(simPort));
}

// Matches only a "link" message whose link.up equals up. The default !up means a missing or
// non-boolean "up" never matches either way: with up false and no field, toBool(true) is true,
// which is not false.
bool linkIs(const QJsonObject &m, bool up)
{
    return m.value(QStringLiteral("class")).toString() == QLatin1String("link")
           && m.value(QStringLiteral("link")).toObject().value(QStringLiteral("up")).toBool(!up) == up;
}

} // namespace

// Each slot makes its own scratch folder, and where it needs them its own simulator and matrixd,
// so no slot depends on another's processes or files.
class tst_matrixd : public QObject
{
    Q_OBJECT

private slots:
    void badOptionsEndWithAMessage_data();
    void badOptionsEndWithAMessage();
    void helpAndVersion_data();
    void helpAndVersion();
    void itListensOnLoopbackByDefault();
    void aRouteThroughTheControlPortReachesTheDevice();
    void aChangeMadeAroundTheServiceIsReadBack();
    void aLostDeviceIsAnnouncedAndSoIsItsReturn();
    void sigtermEndsItAndRemovesTheLocalSocket();
    void aTakenControlPortEndsItWithAMessage();
    void aSecondServiceForTheSameDeviceLeavesTheFirstAlone_data();
    void aSecondServiceForTheSameDeviceLeavesTheFirstAlone();
    void aClientMadeWithAddClientProvesItselfOffLoopback();
    void matrixctlShowsItsTokenAndSaysWhenItIsRefused_data();
    void matrixctlShowsItsTokenAndSaysWhenItIsRefused();
    void aDamagedClientListIsKeptAndKeepsItOnLoopback();
    void theAuditLogOutlivesAKillAndARestart();
};

// Each message is checked as the start of standard error, after "matrixd: ". Most rows give a
// valid --tcp so that the one option under test is the only thing wrong. The client-action rows
// give no device at all, and the message expected is still about the client options, not about the
// missing link.
void tst_matrixd::badOptionsEndWithAMessage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("no device") << QStringList{"--control-port", "0"} << "no link given: use --serial PORT or --tcp HOST[:PORT]";
    QTest::newRow("both devices") << QStringList{"--serial", "/dev/null", "--tcp", "127.0.0.1:6800"}
                                  << "give either --serial or --tcp, not both";
    QTest::newRow("device port 0") << QStringList{"--tcp", "127.0.0.1:0"} << "--tcp: port \"0\" is not a number 1-65535";
    QTest::newRow("device port too high") << QStringList{"--tcp", "127.0.0.1:65536"} << "--tcp: port \"65536\" is not a number 1-65535";
    QTest::newRow("device address with a blank") << QStringList{"--tcp", "my host"} << "--tcp: \"my host\" is not HOST[:PORT]";
    QTest::newRow("device without a host") << QStringList{"--tcp", ":6800"} << "--tcp: \":6800\" is not HOST[:PORT]";
    QTest::newRow("baud for a network link") << QStringList{"--tcp", "127.0.0.1:6800", "--baud", "9600"}
                                             << "--baud is for a serial link (--serial PORT)";
    QTest::newRow("control port not a number") << QStringList{"--tcp", "127.0.0.1:6800", "--control-port", "x"}
                                               << "--control-port: a port from 0 to 65535";
    QTest::newRow("Videohub port too high") << QStringList{"--tcp", "127.0.0.1:6800", "--videohub-port", "70000"}
                                            << "--videohub-port: a port from 0 to 65535";
    QTest::newRow("bad baud") << QStringList{"--serial", "/dev/null", "--baud", "1234"} << "--baud: 1234 is neither 9600 nor 115200";
    QTest::newRow("bad --listen") << QStringList{"--tcp", "127.0.0.1:6800", "--listen", "nowhere"}
                                  << "--listen: \"nowhere\" is not an IP address";
    QTest::newRow("--allow not a network") << QStringList{"--tcp", "127.0.0.1:6800", "--allow", "192.168.1"}
                                           << "--allow: \"192.168.1\" is not an address or a network (ADDRESS/PREFIX)";
    QTest::newRow("--allow with an empty entry") << QStringList{"--tcp", "127.0.0.1:6800", "--allow", "10.0.0.0/8,"}
                                                 << "--allow: an empty entry in \"10.0.0.0/8,\"";
    QTest::newRow("negative poll") << QStringList{"--tcp", "127.0.0.1:6800", "--poll-seconds", "-1"}
                                   << "--poll-seconds: a whole number from 0 to 86400";
    QTest::newRow("poll not a number") << QStringList{"--tcp", "127.0.0.1:6800", "--poll-seconds", "soon"}
                                       << "--poll-seconds: a whole number from 0 to 86400";
    QTest::newRow("no audit days") << QStringList{"--tcp", "127.0.0.1:6800", "--audit-days", "0"}
                                   << "--audit-days: a whole number from 1 to 3660";
    QTest::newRow("audit size not a number") << QStringList{"--tcp", "127.0.0.1:6800", "--audit-max-mb", "lots"}
                                             << "--audit-max-mb: a whole number from 1 to 1048576";
    QTest::newRow("unknown option") << QStringList{"--tcp", "127.0.0.1:6800", "--frobnicate"} << "Unknown option 'frobnicate'";
    QTest::newRow("stray argument") << QStringList{"--tcp", "127.0.0.1:6800", "extra"} << "unexpected argument \"extra\"";
    QTest::newRow("missing working folder") << QStringList{"--tcp", "127.0.0.1:6800", "--workdir", "no/such/folder"}
                                            << "cannot use the folder no/such/folder";
    QTest::newRow("a client without a role") << QStringList{"--add-client", "desk"}
                                             << "--add-client NAME needs --role operator|engineer, and --role goes with it";
    QTest::newRow("a role without a client") << QStringList{"--role", "operator", "--list-clients"}
                                             << "--add-client NAME needs --role operator|engineer, and --role goes with it";
    QTest::newRow("an unknown role") << QStringList{"--add-client", "desk", "--role", "owner"}
                                     << "--role: \"owner\" is not operator or engineer";
    QTest::newRow("a blank name") << QStringList{"--revoke", " desk"}
                                  << "--revoke: a client's name is 1 to 40 printable characters, no blank at either end";
    QTest::newRow("two client actions") << QStringList{"--list-clients", "--revoke", "desk"}
                                        << "--add-client, --list-clients, --revoke and --show-token go one at a time";
}

// Bad options must end with exit code 2. aTakenControlPortEndsItWithAMessage and
// aDamagedClientListIsKeptAndKeepsItOnLoopback expect 1 for failures after the options are
// accepted.
void tst_matrixd::badOptionsEndWithAMessage()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    ScratchDir dir;
    QVERIFY(dir.isValid());
    const ProgramRun run = ProgramRun::run(programPath(), arguments, dir.path(), environment(dir.path()));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.startsWith(QStringLiteral("matrixd: ") + message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    // Nothing was opened or made.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System), QStringList());
}

void tst_matrixd::helpAndVersion_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    // Help must mention the control-port option. The version row checks only "matrixd " with its
    // trailing blank, so no version number is fixed by the test.
    QTest::newRow("help") << "--help" << "--control-port <N>";
    QTest::newRow("version") << "--version" << "matrixd ";
}

// Help and version go to standard output with exit code 0, and nothing at all may go to standard
// error.
void tst_matrixd::helpAndVersion()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);
    ScratchDir dir;
    QVERIFY(dir.isValid());
    const ProgramRun run = ProgramRun::run(programPath(), {option}, dir.path(), environment(dir.path()));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(expected), qPrintable(run.out));
    QCOMPARE(run.err, QString());
}

void tst_matrixd::itListensOnLoopbackByDefault()
{
    ScratchDir dir;
    // The simulator takes a free port; its number is known only after waitForListening.
    SimProcess sim({QStringLiteral("--port"), QStringLiteral("0")});
    QVERIFY(sim.waitForListening());
    Daemon daemon(deviceArguments(sim.port()), dir.path());
    const quint16 port = daemon.controlPort();
    QVERIFY2(port != 0, qPrintable(daemon.log()));

    // Bound to the loopback address alone, not to every address of the machine.
    QCOMPARE(listeningAddresses(QStringLiteral("/proc/net/tcp"), port), QStringList{"0100007F"});
    // Nothing on the port in the IPv6 table either, so there is neither a wildcard socket nor a
    // second loopback socket there.
    QCOMPARE(listeningAddresses(QStringLiteral("/proc/net/tcp6"), port), QStringList());
    ControlClient tcp;
    QVERIFY(tcp.connectTcp(port));
    // The first "state" message received over TCP must already show the device link up.
    QCOMPARE(tcp.takeClass(QStringLiteral("state")).value("link").toObject().value("up").toBool(), true);
    // The local socket for this device, where matrixctl on this machine looks for it.
    ControlClient local;
    // Connected right after the control port was announced, with no wait of its own, so the socket
    // has to exist by then.
    QVERIFY(local.connectLocal(localSocketPath(dir, sim.port())));
    // The state names its link target the way --tcp gave it.
    QCOMPARE(local.takeClass(QStringLiteral("state")).value("link").toObject().value("target").toString(),
             QStringLiteral("127.0.0.1:%1").arg(sim.port()));
}

void tst_matrixd::aRouteThroughTheControlPortReachesTheDevice()
{
    ScratchDir dir;
    SimProcess sim({QStringLiteral("--port"), QStringLiteral("0")});
    QVERIFY(sim.waitForListening());
    Daemon daemon(deviceArguments(sim.port()), dir.path());
    ControlClient c;
    QVERIFY(c.connectTcp(daemon.controlPort()));
    // Request and answer are paired by the id, 7 here. The route sends input 3 to outputs 7 and 9.
    c.request(7, QStringLiteral("route"), {{"input", 3}, {"outputs", QJsonArray{7, 9}}});
    const QJsonObject answer = c.answerTo(7);
    QVERIFY2(answer.value("ok").toBool(), qPrintable(answer.value("error").toString()));
    // The simulator reports its own route table, and the "[tcp]" tag shows the change came in over
    // its TCP side, the one matrixd holds.
    QVERIFY2(!sim.expectNext(QRegularExpression("\\[tcp\\] route table: outputs 7, 9 now show input 3")).isEmpty(), qPrintable(sim.output()));
    // The change is announced back to the client that asked for it, and it is known by an origin
    // equal to that client's own service name.
    const QJsonObject change = c.take([&](const QJsonObject &m) { return m.value("origin").toString() == c.serviceName(); });
    QCOMPARE(ControlClient::routesIn(change).value(7), 3);
    // After the route is done, matrixd's log names the control client's address and port, the
    // input and the outputs.
    QVERIFY(daemon.waitForLog(QRegularExpression(QStringLiteral("control 127\\.0\\.0\\.1:\\d+ route input 3 to outputs 7, 9 done")))
                .hasMatch());
}

// A second link goes straight to the simulator's serial line (it takes one TCP client at a time,
// and matrixd holds that one): the changes (routes and wall) reach matrixd's clients only by its
// polling.
void tst_matrixd::aChangeMadeAroundTheServiceIsReadBack()
{
    ScratchDir dir;
    // The simulator makes its serial line at this path inside the scratch folder.
    const QString tty = dir.filePath(QStringLiteral("tty"));
    SimProcess sim({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--pty"), tty});
    QVERIFY(sim.waitForListening());
    // A poll period of 1 s, since polling is the only way these changes reach matrixd.
    Daemon daemon(deviceArguments(sim.port(), 1), dir.path());
    ControlClient c;
    QVERIFY(c.connectTcp(daemon.controlPort()));
    // The first state arrives before the change is made, so the read-back awaited below is one
    // that matrixd made later, after the change.
    QVERIFY(!c.takeClass(QStringLiteral("state")).isEmpty());

    protocoladapter around;
    around.setAutoReconnect(false);
    // A second, independent link at 9600 baud. It is not set to come back on its own.
    QVERIFY(around.openSerial(tty, QStringLiteral("9600")));
    // The adapter counts from 0 while the simulator and the control port count from 1: output 6
    // and input 2 here appear as output 7 showing input 3.
    QVERIFY(around.switchRoutes({{6, 2}}));
    QVERIFY(!sim.expectNext(QRegularExpression("\\[serial\\] route table: output 7 now shows input 3")).isEmpty());

    // Origin "device" marks what matrixd found by reading the device, not what a client asked for.
    // The check on output 7 passes over earlier device messages that do not yet show the change.
    const auto readBack = [](const QJsonObject &m) {
        return m.value("origin").toString() == QLatin1String("device") && ControlClient::routesIn(m).value(7) == 3;
    };
    // The longer wait leaves room for several 1 s polls.
    const QJsonObject change = c.take(readBack, ReconnectWaitMs);
    QVERIFY2(!change.isEmpty(), qPrintable(daemon.log()));
    // Every route in the read-back must be marked as reported by the device.
    for (const QJsonValue &route : change.value("routes").toArray())
        QVERIFY(route[QStringLiteral("reported")].toBool());

    // The wall is read back too.
    QVERIFY(around.setSpliceModel(2, 3, 0, 0));
    // The wall read-back is known by class "wall", device origin and 3 columns; earlier wall
    // messages without those 3 columns are passed over.
    const auto wallReadBack = [](const QJsonObject &m) {
        return m.value("class").toString() == QLatin1String("wall") && m.value("origin").toString() == QLatin1String("device")
               && m.value("wall").toObject().value("columns").toInt() == 3;
    };
    const QJsonObject wall = c.take(wallReadBack, ReconnectWaitMs);
    QVERIFY2(!wall.isEmpty(), qPrintable(daemon.log()));
    QVERIFY(wall.value("wall").toObject().value("reported").toBool());
}

void tst_matrixd::aLostDeviceIsAnnouncedAndSoIsItsReturn()
{
    ScratchDir dir;
    // Held by pointer so the simulator can be killed and then replaced by a new one later in the
    // test.
    auto sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--port"), QStringLiteral("0")});
    QVERIFY(sim->waitForListening());
    // Kept apart because the SimProcess object is replaced; the new simulator must take the same
    // port that matrixd was given.
    const quint16 simPort = sim->port();
    Daemon daemon(deviceArguments(simPort), dir.path());
    ControlClient c;
    QVERIFY(c.connectTcp(daemon.controlPort()));
    QCOMPARE(c.takeClass(QStringLiteral("state")).value("link").toObject().value("up").toBool(), true);

    sim->kill();
    // The loss must be announced to clients as a link message with up false.
    QVERIFY(!c.take([](const QJsonObject &m) { return linkIs(m, false); }).isEmpty());
    QVERIFY(daemon.waitForLog(QRegularExpression(QStringLiteral("device link 127\\.0\\.0\\.1:%1 down").arg(simPort))).hasMatch());

    // The same port is passed explicitly, since matrixd keeps trying the address it was started
    // with.
    sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--port"), QString::number(simPort)});
    QVERIFY(sim->waitForListening());
    // The longer wait covers the reconnect back-off.
    const QJsonObject back = c.take([](const QJsonObject &m) { return linkIs(m, true); }, ReconnectWaitMs);
    QVERIFY2(!back.isEmpty(), qPrintable(daemon.log()));
    QCOMPARE(back.value("link").toObject().value("state").toString(), QStringLiteral("up"));
    // And it is the device again: a route reaches the new simulator.
    c.request(1, QStringLiteral("route"), {{"input", 5}, {"outputs", QJsonArray{16}}});
    QVERIFY(c.answerTo(1).value("ok").toBool());
    QVERIFY(!sim->expectNext(QRegularExpression("route table: output 16 now shows input 5")).isEmpty());
}

void tst_matrixd::sigtermEndsItAndRemovesTheLocalSocket()
{
    ScratchDir dir;
    SimProcess sim({QStringLiteral("--port"), QStringLiteral("0")});
    QVERIFY(sim.waitForListening());
    Daemon daemon(deviceArguments(sim.port()), dir.path());
    // Used as a sign that matrixd is up and has made its local socket.
    QVERIFY(daemon.controlPort() != 0);
    const QString socket = localSocketPath(dir, sim.port());
    QVERIFY(QFileInfo::exists(socket));

    // SIGTERM must lead to an orderly end: exit code 0 and the local socket removed, unlike
    // killNow, after which nothing is cleaned up.
    const ProgramRun run = daemon.terminate();
    QVERIFY2(run.finished, qPrintable(run.err));
    QCOMPARE(run.exitCode, 0);
    QVERIFY(!QFileInfo::exists(socket));
}

void tst_matrixd::aTakenControlPortEndsItWithAMessage()
{
    ScratchDir dir;
    SimProcess sim({QStringLiteral("--port"), QStringLiteral("0")});
    QVERIFY(sim.waitForListening());
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress(QHostAddress::LocalHost), 0));
    QStringList arguments = deviceArguments(sim.port());
    // Only the value after --control-port is replaced; the other arguments stay as deviceArguments
    // made them.
    arguments[arguments.indexOf(QStringLiteral("--control-port")) + 1] = QString::number(taken.serverPort());

    const ProgramRun run = ProgramRun::run(programPath(), arguments, dir.path(), environment(dir.path()));
    QVERIFY(run.finished);
    // Exit code 1, not the 2 of bad options, because the options themselves are valid.
    QCOMPARE(run.exitCode, 1);
    // Only the address, the port and the colon are checked; the system's own reason that follows
    // is not fixed by the test.
    QVERIFY2(run.err.contains(QStringLiteral("control port 127.0.0.1:%1: ").arg(taken.serverPort())), qPrintable(run.err));
}

void tst_matrixd::aSecondServiceForTheSameDeviceLeavesTheFirstAlone_data()
{
    // When true, the simulator also gives a serial line, and both services use --serial instead of
    // --tcp.
    QTest::addColumn<bool>("serial");
    QTest::addColumn<bool>("otherName"); // the second names the device otherwise than the first
    QTest::newRow("same address") << false << false;
    QTest::newRow("a host name for the address") << false << true;
    QTest::newRow("serial line, its link and the terminal it names") << true << true;
}

// Started twice for one device (a unit and a hand-started copy, perhaps under another name for
// it), the second says so and ends without taking the device's link from the first.
void tst_matrixd::aSecondServiceForTheSameDeviceLeavesTheFirstAlone()
{
    QFETCH(bool, serial);
    QFETCH(bool, otherName);
    ScratchDir dir;
    // In the serial row the path is a link, and the second service may name its target instead.
    const QString pty = dir.filePath(QStringLiteral("matrix-tty"));
    SimProcess sim(serial ? QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--pty"), pty}
                          : QStringList{QStringLiteral("--port"), QStringLiteral("0")});
    QVERIFY(sim.waitForListening());
    // Only a[0] and a[1] change. The first service always gets pty or 127.0.0.1. The second gets
    // the link's target, or "localhost", only when otherName is set. Control port 0 stays for
    // both, so the second's refusal cannot come from a clash on its control port.
    const auto arguments = [&](bool second) {
        QStringList a = deviceArguments(sim.port());
        if (serial) {
            a[0] = QStringLiteral("--serial");
            a[1] = second && otherName ? QFileInfo(pty).symLinkTarget() : pty;
        } else if (second && otherName) {
            a[1] = QStringLiteral("localhost:%1").arg(sim.port());
        }
        return a;
    };
    Daemon first(arguments(false), dir.path());
    ControlClient c;
    QVERIFY(c.connectTcp(first.controlPort()));
    // The first service is linked and serving before the second is started.
    QVERIFY(!c.takeClass(QStringLiteral("state")).isEmpty());

    const ProgramRun second = ProgramRun::run(programPath(), arguments(true), dir.path(), environment(dir.path()));
    QVERIFY(second.finished);
    // The second must end by itself with exit code 1 and say why.
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains(QStringLiteral("another service listens there")), qPrintable(second.err));

    // The first service still routes to the device after the second has come and gone.
    c.request(1, QStringLiteral("route"), {{"input", 2}, {"outputs", QJsonArray{11}}});
    QVERIFY(c.answerTo(1).value("ok").toBool());
    QVERIFY(!sim.expectNext(QRegularExpression("route table: output 11 now shows input 2")).isEmpty());
    // Over TCP the simulator saw one client only, so the second service never opened the device
    // link even briefly.
    if (!serial)
        QCOMPARE(sim.output().count(QStringLiteral("client connected")), 1);
    // No message the client got from the first service says the link went down.
    for (const QJsonObject &m : c.received())
        QVERIFY2(!linkIs(m, false), qPrintable(first.log()));
}

namespace {

// The client's token, last on the line "matrixd --add-client" printed; empty when it printed none.
QString madeToken(const ProgramRun &run)
{
    // Anchored to the start and to a final newline, so standard output must be exactly that one
    // line. Group 2 is the token, and any other output leaves it empty.
    static const QRegularExpression line(QStringLiteral("^client \"[^\"]+\" \\((operator|engineer)\\) made; its token: (\\S+)\n$"));
    return line.match(run.out).captured(2);
}

// A matrixd on 127.0.0.2 (standing for the room's network) with a client made before it started;
// its control port, or 0.
quint16 startInTheRoom(Daemon &daemon)
{
    const QRegularExpressionMatch m = daemon.waitForLog(QRegularExpression(QStringLiteral("listening on [^\\n]*127\\.0\\.0\\.2:(\\d+) \\(control\\)")));
    return m.hasMatch() ? quint16(m.captured(1).toUInt()) : 0;
}

} // namespace

void tst_matrixd::aClientMadeWithAddClientProvesItselfOffLoopback()
{
    ScratchDir dir;
    SimProcess sim({"--port", "0"});
    QVERIFY(sim.waitForListening());
    // Run before any service starts; the client is written to clients.json in the scratch folder.
    const ProgramRun made = ProgramRun::run(programPath(), {"--workdir", dir.path(), "--add-client", "stage desk", "--role", "operator"},
                                            dir.path(), environment(dir.path()));
    QCOMPARE(made.exitCode, 0);
    const QString token = madeToken(made);
    // At least 32 characters, and the regex in madeToken needs it to have no blanks.
    QVERIFY2(token.size() >= 32, qPrintable(made.out));
    // The token as printed does not appear in the stored list.
    QVERIFY(!dir.read(QStringLiteral("clients.json")).contains(token.toLatin1()));
    const ProgramRun listed = ProgramRun::run(programPath(), {"--workdir", dir.path(), "--list-clients"}, dir.path(), environment(dir.path()));
    // The list shows the name, a tab, the role and a tab first; what follows is not checked.
    QVERIFY2(listed.out.startsWith(QStringLiteral("stage desk\toperator\t")), qPrintable(listed.out));

    // The same --workdir as the add-client run, so the service reads the client list that holds
    // "stage desk".
    Daemon daemon(deviceArguments(sim.port()) + QStringList{"--listen", "127.0.0.2", "--workdir", dir.path()}, dir.path());
    const quint16 port = startInTheRoom(daemon);
    QVERIFY2(port != 0, qPrintable(daemon.log()));
    ControlClient c;
    QVERIFY(c.connectTcp(port, QHostAddress("127.0.0.2")));
    // Off loopback, the made token is accepted, and the answer gives the client's role.
    c.request(1, QStringLiteral("auth"), {{"token", token}});
    const QJsonObject answer = c.answerTo(1);
    QVERIFY2(answer.value("ok").toBool(), qPrintable(answer.value("error").toString()));
    QCOMPARE(answer.value("role").toString(), QStringLiteral("operator"));
    QVERIFY(!c.takeClass(QStringLiteral("state")).isEmpty());

    // Revoked by another run of the program: the service closes the client's session.
    const ProgramRun revoked = ProgramRun::run(programPath(), {"--workdir", dir.path(), "--revoke", "stage desk"}, dir.path(),
                                               environment(dir.path()));
    QCOMPARE(revoked.exitCode, 0);
    QVERIFY(c.waitForDisconnected());
    QVERIFY2(daemon.log().contains(QStringLiteral("because the client \"stage desk\" was revoked")), qPrintable(daemon.log()));
}

void tst_matrixd::matrixctlShowsItsTokenAndSaysWhenItIsRefused_data()
{
    // Only "file" and "wrong" pass --token-file, and only "environment" sets MATRIXD_TOKEN; "none"
    // gives matrixctl no token at all.
    QTest::addColumn<QString>("how"); // "file", "environment", "wrong", "none"
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("--token-file") << "file" << 0 << QString();
    QTest::newRow("MATRIXD_TOKEN") << "environment" << 0 << QString();
    QTest::newRow("a wrong token") << "wrong" << 1
                                   << "matrixctl: auth: the token is neither the service's nor a client's of its list (try 1 of 3)\n";
    QTest::newRow("no token") << "none" << 1 << "off its loopback address it needs a token";
}

void tst_matrixd::matrixctlShowsItsTokenAndSaysWhenItIsRefused()
{
    QFETCH(QString, how);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    ScratchDir dir;
    SimProcess sim({"--port", "0"});
    QVERIFY(sim.waitForListening());
    const QString token = madeToken(ProgramRun::run(programPath(), {"--workdir", dir.path(), "--add-client", "script", "--role", "engineer"},
                                                    dir.path(), environment(dir.path())));
    QVERIFY(!token.isEmpty());
    // The token file ends in a newline. For "wrong" a leading "x" keeps the same form but can
    // never equal the made token.
    QVERIFY(dir.write(QStringLiteral("script.token"), (how == QLatin1String("wrong") ? QStringLiteral("x") + token : token).toLatin1() + '\n'));
    Daemon daemon(deviceArguments(sim.port()) + QStringList{"--listen", "127.0.0.2", "--workdir", dir.path()}, dir.path());
    const quint16 port = startInTheRoom(daemon);
    QVERIFY2(port != 0, qPrintable(daemon.log()));

    // The room address, where the service asks for a token.
    QStringList arguments{"--server", QStringLiteral("127.0.0.2:%1").arg(port)};
    QProcessEnvironment env = environment(dir.path());
    if (how == QLatin1String("file") || how == QLatin1String("wrong"))
        arguments << "--token-file" << dir.filePath(QStringLiteral("script.token"));
    if (how == QLatin1String("environment"))
        env.insert(QStringLiteral("MATRIXD_TOKEN"), token);
    // The same program that matrixctlPath names. A successful send means exit code 0 with nothing
    // on standard error, and a refusal means exit code 1 with the message on standard error.
    const ProgramRun run = ProgramRun::run(QCoreApplication::applicationDirPath() + QStringLiteral("/matrixctl"),
                                           arguments + QStringList{"send-hex", "C5 3A 03"}, dir.path(), env);
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0)
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

void tst_matrixd::aDamagedClientListIsKeptAndKeepsItOnLoopback()
{
    ScratchDir dir;
    SimProcess sim({"--port", "0"});
    QVERIFY(sim.waitForListening());
    // JSON cut off in the middle of an entry, so it cannot be parsed.
    const QByteArray damaged("{\"clients\": [ {\"name\": \"desk\", \"role\": ");
    QVERIFY(dir.write(QStringLiteral("clients.json"), damaged));
    const ProgramRun add = ProgramRun::run(programPath(), {"--workdir", dir.path(), "--add-client", "desk", "--role", "operator"},
                                           dir.path(), environment(dir.path()));
    // add-client refuses to work on a list it cannot read, with exit code 1.
    QCOMPARE(add.exitCode, 1);
    QVERIFY2(add.err.contains(QStringLiteral("clients.json is damaged")), qPrintable(add.err));

    Daemon daemon(deviceArguments(sim.port()) + QStringList{"--listen", "127.0.0.2", "--workdir", dir.path()}, dir.path());
    const quint16 port = daemon.controlPort(); // on 127.0.0.1 instead
    QVERIFY2(port != 0, qPrintable(daemon.log()));
    QVERIFY2(daemon.log().contains(QStringLiteral("refusing to listen on 127.0.0.2 off the loopback address: the client list")),
             qPrintable(daemon.log()));
    ControlClient room;
    QVERIFY(!room.connectTcp(port, QHostAddress("127.0.0.2")));
    // Byte for byte as written: neither the refused add-client nor the running service rewrote the
    // damaged list.
    QCOMPARE(dir.read(QStringLiteral("clients.json")), damaged);
}

// What a client was answered is on disk even when the service is killed right after; a service
// started again appends to the same day's file, and reading the log (matrixctl log through the
// control port) gives both runs, oldest first.
void tst_matrixd::theAuditLogOutlivesAKillAndARestart()
{
    ScratchDir dir;
    SimProcess sim({QStringLiteral("--port"), QStringLiteral("0")});
    QVERIFY(sim.waitForListening());
    // A new control client for each call. It returns that client's service name when the route was
    // answered ok, and an empty string otherwise, so the audit records can be matched to who made
    // them.
    const auto routeThrough = [](Daemon &daemon, int id, int input, int output) {
        ControlClient c;
        if (!c.connectTcp(daemon.controlPort()))
            return QString();
        c.request(id, QStringLiteral("route"), {{"input", input}, {"outputs", QJsonArray{output}}});
        return c.answerTo(id).value("ok").toBool() ? c.serviceName() : QString();
    };
    QString firstClient;
    {
        // Scoped so that this first Daemon is gone before the second one starts in the same
        // folder.
        Daemon first(deviceArguments(sim.port()), dir.path());
        firstClient = routeThrough(first, 1, 3, 7);
        // Killed right after the answer, so the audit record must already have been on disk when
        // the answer was given.
        first.killNow();
    }
    QVERIFY(!firstClient.isEmpty());
    // Same working folder, so it finds and appends to the first run's log.
    Daemon second(deviceArguments(sim.port()), dir.path());
    const quint16 port = second.controlPort();
    QVERIFY2(port != 0, qPrintable(second.log()));
    const QString secondClient = routeThrough(second, 2, 4, 8);
    QVERIFY2(!secondClient.isEmpty(), qPrintable(second.log()));

    // One file for each day, named by today's date in the scratch folder's logs folder.
    QFile day(dir.filePath(QStringLiteral("logs/audit-%1.jsonl").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))));
    QVERIFY(day.open(QIODevice::ReadOnly));
    // One line for each route: the first run's line is kept, and the second run adds one line.
    QCOMPARE(day.readAll().count('\n'), 2);

    const QStringList server{QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("log")};
    const ProgramRun json = ProgramRun::run(matrixctlPath(), server + QStringList{QStringLiteral("--json")}, dir.path(),
                                            environment(dir.path()));
    QCOMPARE(json.exitCode, 0);
    // With --json there is one JSON object for each line, oldest first.
    const QStringList lines = json.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    const QJsonObject older = QJsonDocument::fromJson(lines.at(0).toUtf8()).object();
    const QJsonObject newer = QJsonDocument::fromJson(lines.at(1).toUtf8()).object();
    QCOMPARE(older.value("who").toString(), firstClient);
    // "what" holds the command name together with the fields of the route request as they were
    // sent.
    QCOMPARE(older.value("what").toObject(), QJsonObject({{"cmd", "route"}, {"input", 3}, {"outputs", QJsonArray{7}}}));
    QCOMPARE(newer.value("who").toString(), secondClient);
    QCOMPARE(newer.value("what").toObject(), QJsonObject({{"cmd", "route"}, {"input", 4}, {"outputs", QJsonArray{8}}}));
    QVERIFY(older.value("ok").toBool() && newer.value("ok").toBool());

    // As text: one line a record, the change as asked and its outcome.
    const ProgramRun text = ProgramRun::run(matrixctlPath(), server, dir.path(), environment(dir.path()));
    QCOMPARE(text.exitCode, 0);
    const QStringList shown = text.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(shown.size(), 2);
    // The second line is the newer run's record. It ends in two blanks and "ok".
    QVERIFY2(shown.at(1).contains(secondClient) && shown.at(1).contains(QStringLiteral("route input=4 outputs=[8]"))
                 && shown.at(1).endsWith(QStringLiteral("  ok")),
             qPrintable(text.out));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which applicationDirPath and the event loop in
// qWaitFor need. The moc include is required because the Q_OBJECT class lives in this .cpp file.
QTEST_GUILESS_MAIN(tst_matrixd)
#include "tst_matrixd.moc"
