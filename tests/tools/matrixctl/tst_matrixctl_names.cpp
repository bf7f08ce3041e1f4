// Inputs and outputs by the operator's names, on the running program: a name stands for the port
// it names exactly, else for the one whose whole name it is in another letter case, else for the
// one it starts; a name that fits several ports or none is refused before any link opens. status
// and watch show the names, a service's names count through it, watch waits for a service that
// went away, and the shell completion offers the names.
#include "CtlProcess.h"
#include "MatrixdProcess.h"
#include "ScratchDir.h"
#include "SimProcess.h"
#include "TcpPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The operator's names: "Stage cam" is whole and the start of "Stage camera"; "Monitor" in another
// letter case is whole and the start of "monitor booth".
const QByteArray Aliases = "[InputAlias]\n1=Lectern\n2=Stage camera\n3=Stage cam\n4=Laptop\n"
                           "[OutputAlias]\n1=Projector L\n2=Projector R\n3=Monitor\n4=monitor booth\n";

// Other names, held by a service in a folder of its own.
const QByteArray ServiceAliases = "[InputAlias]\n1=Podium\n2=Drone\n[OutputAlias]\n1=Wall\n2=Foyer screen\n";

// matrixctl running on, its standard output and error read as they come.
class CtlWatcher : public WatchedProgram
{
public:
    CtlWatcher(const QStringList &arguments, const QString &workDir) : WatchedProgram(10000)
    {
        process.setWorkingDirectory(workDir);
        start(QCoreApplication::applicationDirPath() + QStringLiteral("/matrixctl"), arguments, QProcess::MergedChannels);
    }
    ProgramRun finish() { return ProgramRun::finish(process); }
};

QJsonObject jsonOf(const QString &out)
{
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

} // namespace

class tst_matrixctl_names : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aNameStandsForItsPort_data();
    void aNameStandsForItsPort();
    void anAmbiguousOrUnknownNameSendsNothing_data();
    void anAmbiguousOrUnknownNameSendsNothing();
    void statusShowsTheNames();
    void namesListsTheOperatorsNames();
    void completionOffersTheNames_data();
    void completionOffersTheNames();
    void throughAServiceItsNamesCount();
    void watchWaitsForTheServiceToComeBack();
    void watchOnceEndsWhenTheServiceGoes();

private:
    QStringList tcp() const { return {"--tcp", QStringLiteral("127.0.0.1:%1").arg(sim->port())}; }
    // Starts matrixd for the simulator in serviceDir, on the control port given (0: any).
    MatrixdProcess *startService(quint16 controlPort);

    ScratchDir dir;
    ScratchDir serviceDir;
    QScopedPointer<SimProcess> sim;
};

void tst_matrixctl_names::initTestCase()
{
    QVERIFY(dir.isValid() && serviceDir.isValid());
    QVERIFY(dir.write("AliasConfig.ini", Aliases));
    QVERIFY(serviceDir.write("AliasConfig.ini", ServiceAliases));
    sim.reset(new SimProcess({"--port", "0"}));
    QVERIFY(sim->waitForListening());
}

MatrixdProcess *tst_matrixctl_names::startService(quint16 controlPort)
{
    return new MatrixdProcess({"--tcp", QStringLiteral("127.0.0.1:%1").arg(sim->port()), "--workdir", serviceDir.path(),
                               "--videohub-port", "0", "--http-port", "0", "--poll-seconds", "0", "--control-port",
                               QString::number(controlPort)},
                              serviceDir.path());
}

void tst_matrixctl_names::aNameStandsForItsPort_data()
{
    QTest::addColumn<QStringList>("route");    // the arguments of "route"
    QTest::addColumn<QList<int>>("outputs");   // counted from 1
    QTest::addColumn<int>("input");

    QTest::newRow("exact names") << QStringList{"Stage camera", "Projector L"} << QList<int>{1} << 2;
    QTest::newRow("exact before the start of a longer name") << QStringList{"Stage cam", "Projector R"} << QList<int>{2} << 3;
    QTest::newRow("whole name in another letter case") << QStringList{"stage CAMERA", "MONITOR"} << QList<int>{3} << 2;
    QTest::newRow("the start of one name only") << QStringList{"lap", "monitor b"} << QList<int>{4} << 4;
    QTest::newRow("numbers stay numbers") << QStringList{"1", "4"} << QList<int>{4} << 1;
    QTest::newRow("names and numbers together") << QStringList{"lectern", "3", "projector l"} << QList<int>{1, 3} << 1;
}

void tst_matrixctl_names::aNameStandsForItsPort()
{
    QFETCH(QStringList, route);
    QFETCH(QList<int>, outputs);
    QFETCH(int, input);
    // From a table where every output shows input 5, the outputs named change.
    CtlResult r = runMatrixctl(tcp() + QStringList{"route-all", "5", "--", "route"} + route + QStringList{"--", "status", "--json"},
                               dir.path());
    QCOMPARE(r.exitCode, 0);
    const QJsonArray routes = jsonOf(r.out).value("routes").toArray();
    QCOMPARE(routes.size(), 16);
    for (int k = 0; k < routes.size(); ++k)
        QCOMPARE(routes.at(k).toObject().value("input").toInt(), outputs.contains(k + 1) ? input : 5);
}

void tst_matrixctl_names::anAmbiguousOrUnknownNameSendsNothing_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("message");

    QTest::newRow("an input's start shared") << QStringList{"route", "Stage", "1"}
        << "route: input \"Stage\" may be any of 2 \"Stage camera\", 3 \"Stage cam\"; name it more fully or by number; nothing was sent";
    QTest::newRow("an output's start shared") << QStringList{"route", "1", "2", "proj"}
        << "route: output \"proj\" may be any of 1 \"Projector L\", 2 \"Projector R\"; name it more fully or by number; nothing was sent";
    QTest::newRow("a start in another letter case shared") << QStringList{"route", "1", "mon"}
        << "route: output \"mon\" may be any of 3 \"Monitor\", 4 \"monitor booth\"";
    QTest::newRow("no such input") << QStringList{"route-all", "Podium"}
        << QStringLiteral("route-all: no input is named \"Podium\" (names from AliasConfig.ini in DIR); nothing was sent");
    QTest::newRow("a later command's name") << QStringList{"audio", "2", "--", "route", "1", "Foyer"}
        << "route: no output is named \"Foyer\"";
}

// Names are looked up before the link opens: the device sees not even a connection.
void tst_matrixctl_names::anAmbiguousOrUnknownNameSendsNothing()
{
    QFETCH(QStringList, command);
    QFETCH(QString, message);
    TcpPeer peer;
    const CtlResult r = runMatrixctl(QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(peer.port())} + command, dir.path());
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith("matrixctl: " + message.replace("DIR", QDir(dir.path()).canonicalPath())), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QTest::qWait(100);
    QCOMPARE(peer.acceptedCount(), 0);
}

void tst_matrixctl_names::statusShowsTheNames()
{
    CtlResult r = runMatrixctl(tcp() + QStringList{"route-all", "1", "--", "route", "2", "1", "--", "status"}, dir.path());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("output 1 (Projector L): input 2 (Stage camera)\n"), qPrintable(r.out));
    QVERIFY2(r.out.contains("output 5: input 1 (Lectern)\n"), qPrintable(r.out)); // output 5 has no name of its own
    r = runMatrixctl(tcp() + QStringList{"status", "--json"}, dir.path());
    const QJsonObject first = jsonOf(r.out).value("routes").toArray().at(0).toObject();
    QCOMPARE(first, (QJsonObject{{"output", 1}, {"input", 2}, {"outputName", "Projector L"}, {"inputName", "Stage camera"}}));
}

void tst_matrixctl_names::namesListsTheOperatorsNames()
{
    const CtlResult r = runMatrixctl({"names", "outputs"}, dir.path());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QString("1\tProjector L\n2\tProjector R\n3\tMonitor\n4\tmonitor booth\n"));
    // The program reads the file, and writes nothing: no lock, no names filled in.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"AliasConfig.ini"});
}

void tst_matrixctl_names::completionOffersTheNames_data()
{
    QTest::addColumn<QStringList>("words"); // after the program, the last one being completed
    QTest::addColumn<QStringList>("offered");

    QTest::newRow("route's input") << QStringList{"route", "st"} << QStringList{"Stage\\ camera", "Stage\\ cam"};
    QTest::newRow("route's outputs, in any letter case") << QStringList{"route", "2", "1", "MON"}
                                                         << QStringList{"Monitor", "monitor\\ booth"};
    QTest::newRow("route-all's input") << QStringList{"route-all", "la"} << QStringList{"Laptop"};
    QTest::newRow("after another command") << QStringList{"audio", "1", "--", "route", "Lectern", "projector"}
                                           << QStringList{"Projector\\ L", "Projector\\ R"};
    QTest::newRow("a service's names") << QStringList{"--server", "SERVER", "route", "1", ""}
                                       << QStringList{"Wall", "Foyer\\ screen"};
}

void tst_matrixctl_names::completionOffersTheNames()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, offered);
    QScopedPointer<MatrixdProcess> service;
    if (words.contains("SERVER")) {
        service.reset(startService(0));
        QVERIFY(service->waitForListening());
        words.replaceInStrings("SERVER", QStringLiteral("127.0.0.1:%1").arg(service->controlPort()));
    }
    const QString script = QStringLiteral("source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
                                          "_matrixctl; printf '%s\\n' \"${COMPREPLY[@]}\"");
    const QString program = QCoreApplication::applicationDirPath() + "/matrixctl";
    const ProgramRun r = ProgramRun::run("bash", QStringList{"-c", script, "bash", MATRIXCTL_COMPLETION, program} + words,
                                         dir.path());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts), offered);
}

// The service's names count, not those of the folder matrixctl runs in.
void tst_matrixctl_names::throughAServiceItsNamesCount()
{
    QScopedPointer<MatrixdProcess> service(startService(0));
    QVERIFY(service->waitForListening());
    const QStringList server{"--server", QStringLiteral("127.0.0.1:%1").arg(service->controlPort())};
    CtlResult r = runMatrixctl(server + QStringList{"route", "drone", "foyer", "--", "status"}, dir.path());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains("output 2 (Foyer screen): input 2 (Drone)\n"), qPrintable(r.out));
    r = runMatrixctl(server + QStringList{"route", "Stage camera", "1"}, dir.path());
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith(QStringLiteral("matrixctl: route: no input is named \"Stage camera\" (names from the service at %1)")
                                  .arg(server.at(1))),
             qPrintable(r.err));
}

// The service goes away and comes back on the same port: watch says so once each way, shows the
// state again and goes on with the changes, names beside the numbers.
void tst_matrixctl_names::watchWaitsForTheServiceToComeBack()
{
    QScopedPointer<MatrixdProcess> service(startService(0));
    QVERIFY(service->waitForListening());
    const quint16 port = service->controlPort();
    const QString where = QStringLiteral("127.0.0.1:%1").arg(port);
    CtlWatcher watch({"--server", where, "watch"}, dir.path());
    QVERIFY(!watch.expectNext(QRegularExpression("state: [^\n]*\n")).isEmpty());

    service->kill();
    QVERIFY(!watch.expectNext(QRegularExpression(QStringLiteral("matrixctl: watch: the service at %1 went away; waiting "
                                                                "for it to come back\n").arg(QRegularExpression::escape(where))))
                 .isEmpty());
    QTest::qWait(1500); // a few tries meet nobody, and are not reported
    service.reset(startService(port));
    QVERIFY(service->waitForListening());
    QVERIFY(!watch.expectNext(QRegularExpression("state: [^\n]*\n"), 10000).isEmpty());
    QVERIFY(!watch.expectNext(QRegularExpression(QStringLiteral("matrixctl: watch: the service at %1 is back\n")
                                                     .arg(QRegularExpression::escape(where))))
                 .isEmpty());
    QCOMPARE(watch.output().count("went away"), 1);

    QCOMPARE(runMatrixctl({"--server", where, "route", "podium", "wall"}, dir.path()).exitCode, 0);
    QVERIFY(!watch.expectNext(QRegularExpression("routes \\(output←input, [a-z]+\\): 1 \\(Wall\\)←1 \\(Podium\\)")).isEmpty());
    QVERIFY(watch.stop());
}

void tst_matrixctl_names::watchOnceEndsWhenTheServiceGoes()
{
    QScopedPointer<MatrixdProcess> service(startService(0));
    QVERIFY(service->waitForListening());
    const QString where = QStringLiteral("127.0.0.1:%1").arg(service->controlPort());
    CtlWatcher watch({"--server", where, "watch", "--once"}, dir.path());
    QVERIFY(!watch.expectNext(QRegularExpression("state: [^\n]*\n")).isEmpty());
    service->kill();
    const ProgramRun r = watch.finish();
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    const QString printed = watch.output() + r.out; // the run's end collects what the watch had not read
    QVERIFY2(printed.endsWith(QStringLiteral("matrixctl: watch: the service at %1 went away\n").arg(where)), qPrintable(printed));
}

QTEST_GUILESS_MAIN(tst_matrixctl_names)
#include "tst_matrixctl_names.moc"
