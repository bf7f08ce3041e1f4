// "matrixctl preset" as a process against the simulated switcher: a preset saved from what the
// device reports, recalled over the other link onto a device set otherwise, listed and deleted
// without a link; a preset that does not exist is bad input and reaches the device not at all.
// The cases build on each other in the order declared, on one simulator and one presets.json.
#include "CtlProcess.h"
#include "ScratchDir.h"
#include "SimProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Inputs 1-16 of outputs 1-16 as "status --json" prints them.
QList<int> inputsOf(const QJsonObject &status)
{
    // One input per route, in the order status prints them, so index k holds output k+1's input;
    // savedRoutes.at(0) is output 1.
    QList<int> inputs;
    for (const QJsonValue &route : status.value("routes").toArray())
        inputs << route.toObject().value("input").toInt();
    return inputs;
}

QJsonObject jsonOf(const QString &line)
{
    // Text that does not parse gives an empty object, whose lookups yield zero or empty values;
    // the comparisons that follow fail rather than this function.
    return QJsonDocument::fromJson(line.toUtf8()).object();
}

QList<int> intsOf(const QJsonArray &array)
{
    // toInt gives 0 for a value that is not a number, which no valid input number equals.
    QList<int> ints;
    for (const QJsonValue &v : array)
        ints << v.toInt();
    return ints;
}

} // namespace

// The cases run in declared order and share state: the presets.json written by the save case is
// recalled, listed and deleted later, and savedRoutes carries the saved table between cases.
class tst_matrixctl_preset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void anEmptyListNeedsNoLink();
    void saveKeepsWhatTheDeviceReportsAndWhatTheRunSent();
    void recallSetsTheDeviceAgain();
    void listShowsEveryPreset();
    void unknownPresetsAndBadInputSendNothing_data();
    void unknownPresetsAndBadInputSendNothing();
    void deleteNeedsNoLink();

private:
    // The simulator picks its own TCP port and also offers a pseudo-terminal at ttySim, giving two
    // links to the same simulated device.
    QStringList tcp() const { return {"--tcp", QStringLiteral("127.0.0.1:%1").arg(sim->port())}; }
    QStringList serial() const { return {"--serial", dir.filePath("ttySim")}; }
    // Every run works in dir, so presets.json is read and written there.
    CtlResult run(const QStringList &arguments) { return runMatrixctl(arguments, dir.path()); }
    // The simulator's lines in this order, after those already seen.
    void expectLines(const QStringList &lines);

    ScratchDir dir;
    QScopedPointer<SimProcess> sim;
    // Filled by the save case from "status --json"; the recall and list cases compare against it.
    QList<int> savedRoutes;
};

void tst_matrixctl_preset::initTestCase()
{
    QVERIFY(dir.isValid());
    sim.reset(new SimProcess({"--port", "0", "--pty", dir.filePath("ttySim")}));
    QVERIFY(sim->waitForListening());
    // Reading past this startup line means later expectNext calls look only at what follows it.
    QVERIFY(!sim->expectNext(QRegularExpression("network card address")).isEmpty());
}

void tst_matrixctl_preset::expectLines(const QStringList &lines)
{
    for (const QString &line : lines) {
        // Each expected line is escaped to match literally; expectNext moves past what it found,
        // so the lines must appear in this order.
        const QString found = sim->expectNext(QRegularExpression(QRegularExpression::escape(line)));
        QVERIFY2(!found.isEmpty(), qPrintable(line + " did not follow in:\n" + sim->output()));
    }
}

void tst_matrixctl_preset::anEmptyListNeedsNoLink()
{
    // No link is given: listing needs none.
    const CtlResult r = run({"preset", "list"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    QVERIFY(!QFile::exists(dir.filePath("presets.json"))); // listing writes nothing
}

void tst_matrixctl_preset::saveKeepsWhatTheDeviceReportsAndWhatTheRunSent()
{
    // One run chains commands with "--": route 2 1 5 sets outputs 1 and 5 to input 2, and route 4
    // 16 sets output 16 to input 4, which is why savedRoutes.at(0) is 2 and at(15) is 4.
    CtlResult r = run(tcp() + QStringList{"wall", "2", "3", "10", "20", "--", "status", "--", "route", "2", "1", "5",
                                          "--", "route", "4", "16"});
    QCOMPARE(r.exitCode, 0);
    // Waiting for the last route to reach the simulator means the status run that follows reads
    // the finished table.
    expectLines({"[tcp] route table: output 16 now shows input 4"});
    r = run(tcp() + QStringList{"status", "--json"});
    QCOMPARE(r.exitCode, 0);
    savedRoutes = inputsOf(jsonOf(r.out));
    QCOMPARE(savedRoutes.size(), 16);

    // Input and audio are sent in the same run as the save, so the preset keeps them; the wall and
    // routes come from what the device reports from the earlier run.
    r = run(tcp() + QStringList{"input", "hdmi2", "--", "audio", "3", "--", "preset", "save", "lobby"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith("lobby: input hdmi2; wall 2 3 10 20; audio 3; routes "), qPrintable(r.out));

    const QJsonObject file = QJsonDocument::fromJson(dir.read("presets.json")).object();
    const QJsonArray presets = file.value("presets").toArray();
    QCOMPARE(presets.size(), 1);
    const QJsonObject lobby = presets.first().toObject();
    QCOMPARE(lobby.value("name").toString(), QStringLiteral("lobby"));
    // The input is stored in upper case although the command and the printed line use lower case.
    QCOMPARE(lobby.value("input").toString(), QStringLiteral("HDMI2"));
    QCOMPARE(lobby.value("audio").toInt(), 3);
    QVERIFY(!lobby.contains("resolution")); // the status replies do not carry it and the run sent none
    const QJsonObject wall = lobby.value("wall").toObject();
    QCOMPARE(wall, (QJsonObject{{"rows", 2}, {"columns", 3}, {"rowGap", 10}, {"columnGap", 20}}));
    QCOMPARE(intsOf(lobby.value("routes").toArray()), savedRoutes);
    QCOMPARE(savedRoutes.at(0), 2);
    QCOMPARE(savedRoutes.at(15), 4);
}

void tst_matrixctl_preset::recallSetsTheDeviceAgain()
{
    // Everything the lobby preset holds is set to something else first, so the recall has visible
    // work to do.
    CtlResult r = run(tcp() + QStringList{"input", "dp", "--", "wall", "1", "1", "0", "0", "--", "audio", "1", "--",
                                          "route-all", "5"});
    QCOMPARE(r.exitCode, 0);
    // The route-all must reach the device before the recall, or the serial lines below could
    // interleave with it.
    expectLines({"[tcp] route table:"});

    // Recalled over serial, the other link, proving the preset is not tied to the link it was
    // saved on.
    r = run(serial() + QStringList{"preset", "recall", "lobby"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // The expected order: the wall group is selected before the input signal and again before the
    // layout, and the matrix group before the route table.
    expectLines({"[serial] splice (video wall) group selected", "[serial] video wall input signal: HDMI2",
                 "[serial] splice (video wall) group selected",
                 "[serial] video wall: 2 rows x 3 columns, row gap 10, column gap 20", "[serial] audio: UA3",
                 "[serial] matrix group selected", "[serial] route table:"});

    // Read back over TCP, so the serial recall is seen to have changed the one device both links
    // reach.
    r = run(tcp() + QStringList{"status", "--json"});
    QCOMPARE(r.exitCode, 0);
    const QJsonObject status = jsonOf(r.out);
    QCOMPARE(status.value("rows").toInt(), 2);
    QCOMPARE(status.value("columns").toInt(), 3);
    QCOMPARE(status.value("rowGap").toInt(), 10);
    QCOMPARE(status.value("columnGap").toInt(), 20);
    QCOMPARE(inputsOf(status), savedRoutes);
}

void tst_matrixctl_preset::listShowsEveryPreset()
{
    // Saved over TCP with no input or audio sent in that run, so "second" holds only the wall and
    // the routes, as its listed line shows.
    QCOMPARE(run(tcp() + QStringList{"preset", "save", "second"}).exitCode, 0);
    CtlResult r = run({"preset", "list"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).startsWith("lobby: input hdmi2; wall 2 3 10 20; audio 3; routes "));
    QVERIFY2(lines.at(1).startsWith("second: wall 2 3 10 20; routes "), qPrintable(lines.at(1)));

    // JSON listing gives one object per line, in the same order as the text listing.
    r = run({"preset", "list", "--json"});
    QCOMPARE(r.exitCode, 0);
    const QStringList json = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(json.size(), 2);
    QCOMPARE(jsonOf(json.at(0)).value("name").toString(), QStringLiteral("lobby"));
    QCOMPARE(intsOf(jsonOf(json.at(1)).value("routes").toArray()), savedRoutes);
}

void tst_matrixctl_preset::unknownPresetsAndBadInputSendNothing_data()
{
    // Without a link the arguments run alone; "save needs a link" and the link-free delete use
    // that.
    QTest::addColumn<QStringList>("arguments"); // after the link, when withLink
    QTest::addColumn<bool>("withLink");
    QTest::addColumn<QString>("message");

    QTest::newRow("recall an unknown preset") << QStringList{"preset", "recall", "nope"} << true
                                              << "there is no preset \"nope\"";
    // The whole run fails with 2 and presets.json is compared unchanged below, so the delete
    // earlier in this run is not written either; "second" is still there for deleteNeedsNoLink.
    QTest::newRow("recall after deleting it")
        << QStringList{"preset", "delete", "second", "--", "preset", "recall", "second"} << true
        << "there is no preset \"second\"";
    QTest::newRow("delete an unknown preset") << QStringList{"preset", "delete", "nope"} << false
                                              << "there is no preset \"nope\"";
    QTest::newRow("save needs a link") << QStringList{"preset", "save", "x"} << false << "no link given";
    QTest::newRow("unknown action") << QStringList{"preset", "rename", "x"} << true << "unknown action \"rename\"";
    QTest::newRow("no name") << QStringList{"preset", "recall"} << true << "wrong number of arguments";
}

void tst_matrixctl_preset::unknownPresetsAndBadInputSendNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withLink);
    QFETCH(QString, message);
    // The file as it stands before the failing run; it must be byte for byte the same afterwards.
    const QByteArray before = dir.read("presets.json");
    // A status exchange of our own ends all the simulator has to say so far.
    QCOMPARE(run(tcp() + QStringList{"status"}).exitCode, 0);
    const QRegularExpression lastQuery("\\[tcp\\] status query 83");
    QVERIFY(!sim->expectNext(lastQuery).isEmpty());
    // Every further status line still queued is consumed, each wait lasting up to 500 ms, so the
    // reading position ends past all the simulator has printed so far.
    while (!sim->expectNext(lastQuery, 500).isEmpty()) {
    }
    const CtlResult r = run(withLink ? tcp() + arguments : arguments);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(dir.read("presets.json"), before);
    // Nothing reached the device: the next status exchange is the next command it reports.
    QCOMPARE(run(tcp() + QStringList{"status"}).exitCode, 0);
    // The negative lookahead skips the simulator's client lines; the first command line after the
    // drain must be the start of the new status exchange, so the failing run sent nothing.
    const QString next = sim->expectNext(QRegularExpression("\\[(tcp|serial)\\] (?!client)[^\n]*"));
    QVERIFY2(next.startsWith("[tcp] status query 81"), qPrintable(next));
}

void tst_matrixctl_preset::deleteNeedsNoLink()
{
    // Deleting needs no link; only "second" is left because the failed run above wrote nothing.
    CtlResult r = run({"preset", "delete", "lobby"});
    QCOMPARE(r.exitCode, 0);
    r = run({"preset", "list"});
    QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts).size(), 1);
    QVERIFY(r.out.startsWith("second: "));
}

QTEST_GUILESS_MAIN(tst_matrixctl_preset)
#include "tst_matrixctl_preset.moc"
