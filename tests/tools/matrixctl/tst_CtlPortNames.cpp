// How a name given for an input or output finds its port, in-process: the rules in their order,
// the ports the device has, and what a refusal says. The running program is tested against the
// simulator in tst_matrixctl_names.
#include "CtlParser.h"
#include "CtlPortNames.h"
#include "settings/AliasStore.h"

#include <QJsonArray>
#include <QtTest>

namespace {

// Five inputs and sixteen outputs, as a service's state names them; the sixth input's name lies
// beyond the device's inputs.
CtlPortNames names()
{
    QJsonArray inputs{"Lectern", "Stage camera", "Stage cam", "", "4 Channels", "Sixth"};
    QJsonArray outputs{"Projector L", "Projector R", "Monitor", "monitor booth", "Dup", "Dup", "Bell\x1b[2J"};
    for (int k = outputs.size(); k < 16; ++k)
        outputs << AliasStore::defaultOutputAlias(k);
    return CtlPortNames::fromState(QJsonObject{{"inputs", inputs}, {"outputs", outputs}}, "127.0.0.1:9991");
}

} // namespace

class tst_CtlPortNames : public QObject
{
    Q_OBJECT

private slots:
    void aNameFindsItsPortOrIsRefused_data();
    void aNameFindsItsPortOrIsRefused();
    void everyNameOfALineIsResolved();
    void onlyTheOperatorsNamesAreShownAndListed();
};

void tst_CtlPortNames::aNameFindsItsPortOrIsRefused_data()
{
    QTest::addColumn<QString>("line");     // after "--tcp 127.0.0.1"
    QTest::addColumn<int>("input");        // counted from 1; 0 when refused
    QTest::addColumn<QString>("outputs");  // the outputs' texts, or the message when refused

    QTest::newRow("exact") << "route Lectern Monitor" << 1 << "3";
    QTest::newRow("exact before the start of a longer name") << "route|Stage cam|Projector R" << 3 << "2";
    QTest::newRow("whole name in any letter case before a start") << "route|stage camera|monitor" << 2 << "3";
    QTest::newRow("a unique start") << "route|4 ch|monitor b" << 5 << "4";
    QTest::newRow("numbers and names") << "route|lect|16|projector l" << 1 << "16 1";
    QTest::newRow("a start shared") << "route|stage|1" << 0
        << "route: input \"stage\" may be any of 2 \"Stage camera\", 3 \"Stage cam\"; name it more fully or by number; nothing was sent";
    QTest::newRow("one name on two ports") << "route|1|Dup" << 0 << "route: output \"Dup\" may be any of 5 \"Dup\", 6 \"Dup\"";
    QTest::newRow("a default name counts too") << "route|1|Output 9" << 1 << "9";
    QTest::newRow("a default name's start is shared") << "route|1|Output 1" << 0 << "may be any of 10 \"Output 10\", 11";
    QTest::newRow("a name beyond the device's inputs") << "route-all|Sixth" << 0
        << "route-all: no input is named \"Sixth\" (names from the service at 127.0.0.1:9991); nothing was sent";
    QTest::newRow("an empty word is no name") << "route||1" << 0 << "route: no input is named \"\"";
    QTest::newRow("a refused name is shown escaped") << "route|1|bells\x1b" << 0 << "no output is named \"bells\\u{001b}\"";
    QTest::newRow("the start of a name that holds an escape") << "route|1|bell\x1b[" << 1 << "7";
}

void tst_CtlPortNames::aNameFindsItsPortOrIsRefused()
{
    QFETCH(QString, line);
    QFETCH(int, input);
    QFETCH(QString, outputs);
    const QStringList words = line.split(line.contains('|') ? '|' : ' ');
    CtlParser::Result r = CtlParser::parse(QStringList{"--tcp", "127.0.0.1"} + words);
    QCOMPARE(r.outcome, CtlParser::Result::Run);
    const QString error = names().resolve(r.plan);
    if (!input) {
        QVERIFY2(error.contains(outputs), qPrintable(error));
        QVERIFY2(error.endsWith(QStringLiteral("\nTry \"matrixctl %1 --help\".").arg(words.first())), qPrintable(error));
        return;
    }
    QCOMPARE(error, QString());
    const CtlStep &step = r.plan.steps.first();
    QVERIFY(step.namedPorts.isEmpty());
    QCOMPARE(step.numbers.first(), input - 1);
    if (words.first() == "route")
        QCOMPARE(step.texts.join(' '), outputs);
}

// A later command's name is found as well, and the first name that fails is the one reported.
void tst_CtlPortNames::everyNameOfALineIsResolved()
{
    CtlParser::Result r = CtlParser::parse({"--tcp", "127.0.0.1", "route", "lectern", "mon", "--", "audio", "2", "--",
                                            "route", "stage cam", "dup", "--", "route", "nobody", "1"});
    QCOMPARE(r.outcome, CtlParser::Result::Run);
    const QString error = names().resolve(r.plan);
    QVERIFY2(error.startsWith("route: output \"mon\" may be any of 3 \"Monitor\", 4 \"monitor booth\""), qPrintable(error));

    r = CtlParser::parse({"--tcp", "127.0.0.1", "audio", "2", "--", "route", "stage cam", "monitor", "--", "route-all", "lect"});
    QCOMPARE(names().resolve(r.plan), QString());
    QCOMPARE(r.plan.steps.at(1).numbers, QList<int>{2});
    QCOMPARE(r.plan.steps.at(1).texts, QStringList{"3"});
    QCOMPARE(r.plan.steps.at(2).numbers, QList<int>{0});
    QCOMPARE(r.plan.steps.at(2).texts.size(), 16);
}

void tst_CtlPortNames::onlyTheOperatorsNamesAreShownAndListed()
{
    const CtlPortNames n = names();
    QCOMPARE(n.shownOutput(0), QString("1 (Projector L)"));
    QCOMPARE(n.shownOutput(8), QString("9"));                  // the default name
    QCOMPARE(n.shownInput(3), QString("4"));                   // no name
    QCOMPARE(n.shownOutput(6), QString("7 (Bell\\u{001b}[2J)")); // nothing reaches the terminal raw
    // "4 Channels" is input 5's default, as "Output 9" is output 9's: no name of the operator's.
    QCOMPARE(n.listing(true), QString("1\tLectern\n2\tStage camera\n3\tStage cam\n"));
}

QTEST_GUILESS_MAIN(tst_CtlPortNames)
#include "tst_CtlPortNames.moc"
