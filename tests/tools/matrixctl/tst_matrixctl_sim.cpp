// matrixctl as a process against the simulated switcher, matrix-sim, over TCP and over its
// pseudo-terminal: after each command the simulator reports the state it now holds, "status"
// prints what it holds, bad input reaches it not at all, and a mute or dropping simulator makes
// the run fail. One simulator serves the first cases, which build on each other in the order
// declared; the fault cases start simulators of their own.
#include "CtlProcess.h"
#include "ScratchDir.h"
#include "SimProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

constexpr int SimWaitMs = 5000;

QJsonObject jsonOf(const QString &out)
{
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

// The input each output shows, counted from 1, as "status --json" prints it.
QList<int> inputsOf(const QJsonObject &status)
{
    QList<int> inputs;
    for (const QJsonValue &route : status.value("routes").toArray())
        inputs << route.toObject().value("input").toInt();
    return inputs;
}

} // namespace

class tst_matrixctl_sim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tcpCommandsChangeTheDevice_data();
    void tcpCommandsChangeTheDevice();
    void statusReportsWhatTheDeviceHolds();
    void serialLinkStartsFromTheDevicesState();
    void netCardGetReportsTheSimulatorsCard();
    void badInputReachesTheDeviceNot_data();
    void badInputReachesTheDeviceNot();
    void netCardChangesOverTheSerialLine();
    void muteDeviceFailsStatus();
    void droppedLinkFailsTheRun_data();
    void droppedLinkFailsTheRun();
    void lostLinkFailsTheRunNamingTheCommand_data();
    void lostLinkFailsTheRunNamingTheCommand();
    void deviceClosingAfterTheLastWriteFailsTheRun();
    void unreadRoutesAreRefused_data();
    void unreadRoutesAreRefused();

private:
    QStringList tcp() const { return {"--tcp", QStringLiteral("127.0.0.1:%1").arg(sim->port())}; }
    QStringList serial() const { return {"--serial", dir.filePath("ttySim")}; }
    // Where the simulator's output stands once the lines of earlier runs are all in.
    int settledMark();
    // Runs matrixctl and returns what the simulator printed for it.
    QString runAndWatch(const QStringList &arguments, const QString &lastLine, CtlResult &result);

    ScratchDir dir;
    QScopedPointer<SimProcess> sim;
};

void tst_matrixctl_sim::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QFile::exists(SimProcess::programPath()));
    sim.reset(new SimProcess({"--port", "0", "--pty", dir.filePath("ttySim")}));
    QVERIFY(sim->waitForListening());
    QVERIFY(sim->waitForOutput(QRegularExpression("network card address")));
}

int tst_matrixctl_sim::settledMark()
{
    int size = -1;
    while (size != sim->output().size()) {
        size = sim->output().size();
        QTest::qWait(100);
    }
    return size;
}

QString tst_matrixctl_sim::runAndWatch(const QStringList &arguments, const QString &lastLine, CtlResult &result)
{
    const int mark = settledMark();
    result = runMatrixctl(arguments, dir.path());
    // matrixctl has ended, so every byte is on its way; the simulator prints as it handles them.
    QDeadlineTimer deadline(SimWaitMs);
    while (!sim->output().mid(mark).contains(lastLine) && !deadline.hasExpired())
        QTest::qWait(20);
    return sim->output().mid(mark);
}

void tst_matrixctl_sim::tcpCommandsChangeTheDevice_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QStringList>("reports"); // lines the simulator prints, in order

    QTest::newRow("input") << QStringList{"input", "hdmi3"}
                           << QStringList{"[tcp] splice (video wall) group selected", "[tcp] video wall input signal: HDMI3"};
    QTest::newRow("wall") << QStringList{"wall", "2", "3", "10", "20"}
                          << QStringList{"[tcp] video wall: 2 rows x 3 columns, row gap 10, column gap 20"};
    QTest::newRow("address") << QStringList{"address", "open"} << QStringList{"[tcp] display addresses shown"};
    QTest::newRow("turn") << QStringList{"turn", "3", "1"}
                          << QStringList{"[tcp] display 3 takes address 1, turned; turn mask 0000000000000100"};
    // With the device's mask read first, display 3 stays turned.
    QTest::newRow("status, then turn")
        << QStringList{"status", "--", "turn", "5", "2"}
        << QStringList{"[tcp] status query 81 answered", "[tcp] display 5 takes address 2, turned; turn mask 0000000000010100"};
    QTest::newRow("status, then route")
        << QStringList{"status", "--", "route", "2", "1", "5"}
        << QStringList{"[tcp] matrix group selected", "[tcp] route table: outputs 1, 5 now show input 2"};
    QTest::newRow("status, then one-by-one")
        << QStringList{"status", "--", "one-by-one"}
        << QStringList{"[tcp] route table: output 1 now shows input 1; output 2 now shows input 2; output 3 now "
                       "shows input 3; output 4 now shows input 4"};
    QTest::newRow("audio") << QStringList{"audio", "2"} << QStringList{"[tcp] audio: UA2"};
    QTest::newRow("resolution") << QStringList{"resolution", "1920x1080"}
                                << QStringList{"[tcp] output resolution: 1920*1080@60HZ (3)"};
    QTest::newRow("send-hex") << QStringList{"send-hex", "C5 3A 03 12 80 03 97"} << QStringList{"[tcp] audio: UA3"};
    QTest::newRow("several commands") << QStringList{"audio", "4", "--", "resolution", "0", "--", "address", "close"}
                                      << QStringList{"[tcp] audio: UA4", "[tcp] output resolution: 1024*768@60HZ (0)",
                                                     "[tcp] display addresses hidden"};
}

void tst_matrixctl_sim::tcpCommandsChangeTheDevice()
{
    QFETCH(QStringList, command);
    QFETCH(QStringList, reports);
    CtlResult r;
    const QString printed = runAndWatch(tcp() + command, reports.last(), r);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.isEmpty(), !command.contains("status"));
    int at = 0;
    for (const QString &line : reports) {
        at = printed.indexOf(line, at);
        QVERIFY2(at >= 0, qPrintable(line + " not after the earlier lines in:\n" + printed));
    }
    QVERIFY2(!printed.contains("rejected"), qPrintable(printed));
}

void tst_matrixctl_sim::statusReportsWhatTheDeviceHolds()
{
    const CtlResult r = runMatrixctl(tcp() + QStringList{"status", "--json"}, dir.path());
    QCOMPARE(r.exitCode, 0);
    const QJsonObject o = jsonOf(r.out);
    QCOMPARE(o.value("rows").toInt(), 2);
    QCOMPARE(o.value("columns").toInt(), 3);
    QCOMPARE(o.value("rowGap").toInt(), 10);
    QCOMPARE(o.value("columnGap").toInt(), 20);
    QCOMPARE(o.value("turned").toArray(), (QJsonArray{3, 5}));
    QCOMPARE(inputsOf(o), (QList<int>{1, 2, 3, 4, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));

    const CtlResult text = runMatrixctl(tcp() + QStringList{"status"}, dir.path());
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(text.out.startsWith("rows: 2\ncolumns: 3\nrow gap: 10\ncolumn gap: 20\n"
                                 "turn mask: 0000000000010100\nturned: 3 5\noutput 1: input 1\n"),
             qPrintable(text.out));
}

// The serial link reads the device's status as it opens, as the panel does, so a route changes
// only the output it names.
void tst_matrixctl_sim::serialLinkStartsFromTheDevicesState()
{
    CtlResult r;
    const QString printed = runAndWatch(serial() + QStringList{"route", "3", "16", "--", "wall", "4", "4", "0", "0", "--", "status", "--json"},
                                        "[serial] status query 83", r);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(printed.contains("[serial] route table: output 16 now shows input 3\n"), qPrintable(printed));
    QVERIFY2(printed.contains("[serial] video wall: 4 rows x 4 columns, row gap 0, column gap 0"), qPrintable(printed));
    const QJsonObject o = jsonOf(r.out);
    QCOMPARE(o.value("rows").toInt(), 4);
    QCOMPARE(o.value("columns").toInt(), 4);
    QCOMPARE(o.value("turned").toArray(), (QJsonArray{3, 5}));
    QCOMPARE(inputsOf(o), (QList<int>{1, 2, 3, 4, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3}));
}

void tst_matrixctl_sim::netCardGetReportsTheSimulatorsCard()
{
    // The simulator names its card when it starts.
    const QRegularExpression described("network card address (\\S+), port (\\d+), mask (\\S+), gateway (\\S+), MAC (\\S+)\n");
    const QRegularExpressionMatch card = described.match(sim->output());
    QVERIFY(card.hasMatch());

    const CtlResult r = runMatrixctl(tcp() + QStringList{"netcard", "get", "--json"}, dir.path());
    QCOMPARE(r.exitCode, 0);
    const QJsonObject o = jsonOf(r.out);
    QCOMPARE(o.value("ip").toString(), card.captured(1));
    QCOMPARE(o.value("ip").toString(), QString("127.0.0.1"));
    QCOMPARE(o.value("port").toString(), card.captured(2));
    QCOMPARE(o.value("subnet").toString(), card.captured(3));
    QCOMPARE(o.value("gateway").toString(), card.captured(4));
    QCOMPARE(o.value("mac").toString(), card.captured(5));
}

void tst_matrixctl_sim::badInputReachesTheDeviceNot_data()
{
    QTest::addColumn<bool>("overSerial");
    QTest::addColumn<QStringList>("command");
    QTest::newRow("tcp, output 17") << false << QStringList{"route", "1", "17"};
    QTest::newRow("tcp, wall of 16 columns") << false << QStringList{"wall", "1", "16", "0", "0"};
    QTest::newRow("tcp, malformed hex after a good command") << false << QStringList{"audio", "1", "--", "send-hex", "C5 3G"};
    QTest::newRow("tcp, malformed mask") << false << QStringList{"netcard", "set", "10.0.0.2", "255.0.0", "10.0.0.1"};
    QTest::newRow("serial, unknown command") << true << QStringList{"fly"};
    QTest::newRow("serial, input 0") << true << QStringList{"route-all", "0"};
    QTest::newRow("serial, gap 256") << true << QStringList{"wall", "2", "2", "256", "0"};
}

void tst_matrixctl_sim::badInputReachesTheDeviceNot()
{
    QFETCH(bool, overSerial);
    QFETCH(QStringList, command);
    const int mark = settledMark();
    const CtlResult r = runMatrixctl((overSerial ? serial() : tcp()) + command, dir.path());
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.out, QString());
    QVERIFY(r.err.startsWith("matrixctl: "));
    // A client, a command or a stray byte would each have printed a line by now.
    QTest::qWait(200);
    QCOMPARE(sim->output().mid(mark), QString());
}

void tst_matrixctl_sim::netCardChangesOverTheSerialLine()
{
    CtlResult r;
    QString printed = runAndWatch(serial() + QStringList{"netcard", "set", "10.1.2.3", "255.255.0.0", "10.1.2.1", "--", "netcard", "get"},
                                  "[serial] network card query answered", r);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err + "\nthe simulator printed:\n" + printed));
    QVERIFY2(printed.contains("[serial] network card set: address 10.1.2.3, mask 255.255.0.0, gateway 10.1.2.1\n"),
             qPrintable(printed));
    QVERIFY2(r.out.startsWith("ip: 10.1.2.3\nport: "), qPrintable(r.out));
    QVERIFY(r.out.contains("\nsubnet: 255.255.0.0\ngateway: 10.1.2.1\n"));

    printed = runAndWatch(serial() + QStringList{"netcard", "reset"}, "[serial] network card reset", r);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(printed.contains("[serial] network card reset to its defaults"), qPrintable(printed));
}

void tst_matrixctl_sim::muteDeviceFailsStatus()
{
    SimProcess mute({"--port", "0", "--pty", dir.filePath("ttyMute"), "--silent"});
    QVERIFY(mute.waitForListening());
    QVERIFY(mute.waitForOutput(QRegularExpression("faults: no replies")));
    const CtlResult r = runMatrixctl({"--serial", dir.filePath("ttyMute"), "status"}, dir.path());
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err, QString("matrixctl: status: no usable reply from the device to the wall and route queries\n"));
    QVERIFY(mute.waitForOutput(QRegularExpression("\\[serial\\] status query 83")));
}

void tst_matrixctl_sim::droppedLinkFailsTheRun_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("status: the wall query is answered, then the link goes")
        << QStringList{"status"} << "matrixctl: status: no usable reply from the device to the route query\n";
    QTest::newRow("frames into a dropped link") << QStringList{"audio", "1", "--", "audio", "2", "--", "audio", "3"}
                                                << "may not have reached the device\n";
}

void tst_matrixctl_sim::droppedLinkFailsTheRun()
{
    QFETCH(QStringList, command);
    QFETCH(QString, message);
    SimProcess dropping({"--port", "0", "--drop-after", "1"});
    QVERIFY(dropping.waitForListening());
    const CtlResult r = runMatrixctl(QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(dropping.port())} + command,
                                     dir.path());
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.endsWith(message), qPrintable(r.err));
    QVERIFY(dropping.waitForOutput(QRegularExpression("dropping the client after 1 commands")));
}

void tst_matrixctl_sim::lostLinkFailsTheRunNamingTheCommand_data()
{
    QTest::addColumn<bool>("serialLine"); // else TCP with the device dropping after three commands
    QTest::newRow("tcp, dropped after 3 commands") << false;
    QTest::newRow("serial, simulator killed") << true;
}

// The run ends with exit status 1 naming the first command whose delivery is not confirmed (and
// how many follow it); -v shows a frame as sent only once its delivery is confirmed, and the frames
// written after that marked "(unconfirmed)". A command before the one named must be one the device
// logged: a frame the device never saw is not reported as delivered.
void tst_matrixctl_sim::lostLinkFailsTheRunNamingTheCommand()
{
    QFETCH(bool, serialLine);
    const QString path = dir.filePath("ttyLost");
    const QStringList faults = serialLine ? QStringList{"--pty", path} : QStringList{"--drop-after", "3"};
    SimProcess device(QStringList{"--port", "0"} + faults);
    QVERIFY(device.waitForListening());
    QStringList commands{"-v"};
    const int count = 40;
    const auto audioOf = [](int i) { return QString::number(i % 4 + 1); };
    for (int i = 0; i < count; ++i)
        commands << (i ? QStringList{"--", "audio", audioOf(i)} : QStringList{"audio", "1"});
    const QStringList link = serialLine ? QStringList{"--serial", path}
                                        : QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(device.port())};
    CtlProcess ctl;
    ctl.start(link + commands, dir.path());
    if (serialLine) {
        QVERIFY(device.waitForOutput(QRegularExpression("audio: UA3"), 20000));
        device.kill();
    }
    const CtlResult r = ctl.finish();
    QVERIFY(r.finished);
    QCOMPARE(r.exitCode, 1);
    QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    const QRegularExpressionMatch named =
        QRegularExpression("^matrixctl: the link to .+ was lost before the end of the run \\(.+\\): "
                           "'audio ([1-4])' and the ([0-9]+) commands after it may not have reached the device$")
            .match(lines.takeLast());
    QVERIFY2(named.hasMatch(), qPrintable(r.err));
    const int first = count - 1 - named.captured(2).toInt(); // counted from 0
    QVERIFY2(first >= 0, qPrintable(r.err));
    QCOMPARE(named.captured(1), audioOf(first));
    // The opening status read of a serial link is echoed too; each audio command is one frame.
    const int opening = serialLine ? 3 : 0;
    const int confirmed = lines.count() - lines.filter(QRegularExpression(" \\(unconfirmed\\)$")).count();
    QCOMPARE(confirmed, opening + first);
    for (int i = confirmed; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).endsWith(" (unconfirmed)"), qPrintable(r.err));
    QVERIFY2(lines.count() - opening < count, qPrintable(r.err));
    if (serialLine)
        return; // a killed simulator's last lines may never be printed: only the TCP device counts
    QVERIFY(device.waitForOutput(QRegularExpression("dropping the client after 3 commands")));
    const int seen = device.output().count(QRegularExpression("audio: UA"));
    QCOMPARE(seen, 3);
    QVERIFY2(first <= seen, qPrintable(QStringLiteral("'audio' %1 named, %2 seen").arg(first + 1).arg(seen)));
    // A frame written just before the close reached this end may still have left: at most one more.
    QVERIFY2(lines.count() <= seen + 1, qPrintable(QStringLiteral("%1 echoed, %2 seen").arg(lines.count()).arg(seen)));
}

// The device closes the link after the status read and the first route, while the later route
// frames, which go out without a pause between them, may already be in the connection: the run must
// not end with exit status 0 whichever way the race goes, so it is run several times.
void tst_matrixctl_sim::deviceClosingAfterTheLastWriteFailsTheRun()
{
    QStringList routes{"route", "2", "1"};
    for (int output = 2; output <= 7; ++output)
        routes << QStringList{"--", "route", QString::number(output % 4 + 1), QString::number(output)};
    for (int round = 0; round < 10; ++round) {
        SimProcess dropping({"--port", "0", "--drop-after", "5"});
        QVERIFY(dropping.waitForListening());
        const CtlResult r = runMatrixctl(QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(dropping.port())} + routes,
                                         dir.path());
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == 1, qPrintable(QStringLiteral("round %1: exit %2, %3").arg(round).arg(r.exitCode).arg(r.err)));
        QVERIFY2(r.err.contains("lost"), qPrintable(r.err));
        QVERIFY(dropping.waitForOutput(QRegularExpression("dropping the client after 5 commands")));
    }
}

void tst_matrixctl_sim::unreadRoutesAreRefused_data()
{
    QTest::addColumn<bool>("serialLine");
    QTest::newRow("tcp") << false;
    QTest::newRow("serial") << true;
}

// A device that does not answer the status read: a route would send the start-up table for every
// output it does not name, undoing what the device shows. It is refused unless --assume-routes.
void tst_matrixctl_sim::unreadRoutesAreRefused()
{
    QFETCH(bool, serialLine);
    const QString path = dir.filePath("ttyMuteRoutes");
    SimProcess mute(QStringList{"--port", "0", "--silent"} + (serialLine ? QStringList{"--pty", path} : QStringList()));
    QVERIFY(mute.waitForListening());
    const QStringList link = serialLine ? QStringList{"--serial", path}
                                        : QStringList{"--tcp", QStringLiteral("127.0.0.1:%1").arg(mute.port())};
    const QString side = serialLine ? "serial" : "tcp";

    CtlResult r = runMatrixctl(link + QStringList{"--assume-routes", "route", "2", "9", "10"}, dir.path());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains("note: the device's route table was not read"), qPrintable(r.err));
    QVERIFY(!mute.expectNext(QRegularExpression(QStringLiteral("\\[%1\\] route table: outputs 9-10 now show input 2").arg(side))).isEmpty());

    for (const QStringList &command : {QStringList{"route", "3", "1"}, QStringList{"one-by-one"}}) {
        r = runMatrixctl(link + command, dir.path());
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 3);
        QCOMPARE(r.out, QString());
        const QString others = command.first() == "route" ? "outputs 2-16 to input 1" : "outputs 5-16 to input 1";
        QCOMPARE(r.err, QStringLiteral("matrixctl: %1: the device's routes could not be read, so this would also set "
                                       "%2; no command was sent. Give --assume-routes to send it all the same.\n")
                            .arg(command.first(), others));
    }
    // Nothing but the status queries reached the device: the next frame it sees is the one below.
    r = runMatrixctl(link + QStringList{"audio", "2"}, dir.path());
    QCOMPARE(r.exitCode, 0);
    const QString next = mute.expectNext(QRegularExpression(QStringLiteral("\\[%1\\] (route table|matrix group|audio)[^\n]*").arg(side)));
    QVERIFY2(next.contains("audio"), qPrintable(mute.output()));
}

QTEST_GUILESS_MAIN(tst_matrixctl_sim)
#include "tst_matrixctl_sim.moc"
