// The argument checks of matrixctl, in-process: the plan a line turns into, and the help texts.
// What bad input prints and that it sends nothing is tested on the running program (tst_matrixctl_tcp).
#include "CtlCommand.h"
#include "CtlHelp.h"
#include "CtlParser.h"
#include "service/ControlSession.h"
#include "settings/Preset.h"

#include <QProcess>
#include <QtTest>

// Lets the data tables carry a step kind and a list of numbers as columns, so QTest::addColumn and
// QFETCH in stepsHoldWhatTheAdapterTakes can hold them.
Q_DECLARE_METATYPE(CtlStep::Kind)
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Splits on single spaces and drops empty parts, so "--tcp  h" gives two words. A word that holds
// a space cannot be written this way, which is why commandsKeepTheirOrder and
// sendTakesTextsThatLookLikeOptions hand CtlParser::parse a word list of their own.
CtlParser::Result parse(const QString &line)
{
    return CtlParser::parse(line.split(' ', Qt::SkipEmptyParts));
}

// Decimal texts from "from" to "to", both included: outputs(1, 16) gives "1" to "16", the outputs
// route-all fills in. When from is past to the list is empty.
QStringList outputs(int from, int to)
{
    QStringList texts;
    for (int n = from; n <= to; ++n)
        texts << QString::number(n);
    return texts;
}

} // namespace

// Each slot hands CtlParser::parse a command line and checks the Result it returns: its outcome
// (Run, Help or Error), its text (help or message, empty on a plain run) and its plan (link,
// options and steps in order).
class tst_CtlParser : public QObject
{
    Q_OBJECT

private slots:
    void linkAndOptions_data();
    void linkAndOptions();
    void stepsHoldWhatTheAdapterTakes_data();
    void stepsHoldWhatTheAdapterTakes();
    void everyStepRunsOnALinkAndThroughAService_data();
    void everyStepRunsOnALinkAndThroughAService();
    void commandsKeepTheirOrder();
    void presetsAreListedAndDeletedWithoutALink_data();
    void presetsAreListedAndDeletedWithoutALink();
    void netcardChangesMayEndASerialRun();
    void sendTakesTextsThatLookLikeOptions();
    void generalHelpListsEveryCommand();
    void everyCommandHasHelpWithExamples_data();
    void everyCommandHasHelpWithExamples();
    void helpForAnUnknownCommandIsAnError();
    void aTokenFileGoesWithAService_data();
    void aTokenFileGoesWithAService();
};

// The name column is what linkName() shows. A TCP host without a port gets ":6800", "06800" is
// read as the number 6800, and a bare IPv6 address gets brackets. The baud is "9600" whenever none
// is given, even on a TCP link. Options may stand before or after the command.
void tst_CtlParser::linkAndOptions_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("link");
    QTest::addColumn<QString>("name");   // linkName()
    QTest::addColumn<QString>("baud");
    QTest::addColumn<int>("id");         // -1: not given
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("verbose");

    QTest::newRow("serial, default baud") << "--serial /dev/ttyUSB0 status" << int(CtlPlan::SerialLink) << "/dev/ttyUSB0"
                                          << "9600" << -1 << false << false;
    QTest::newRow("serial, 115200, options after the command")
        << "status --serial=/dev/ttyS1 --baud 115200 --json -v" << int(CtlPlan::SerialLink) << "/dev/ttyS1" << "115200"
        << -1 << true << true;
    QTest::newRow("tcp, default port") << "--tcp 192.168.1.168 status" << int(CtlPlan::TcpLink) << "192.168.1.168:6800"
                                       << "9600" << -1 << false << false;
    QTest::newRow("tcp, host name and port") << "--verbose --tcp switcher.local:7000 status" << int(CtlPlan::TcpLink)
                                             << "switcher.local:7000" << "9600" << -1 << false << true;
    QTest::newRow("tcp, port with leading zero") << "--tcp 127.0.0.1:06800 status" << int(CtlPlan::TcpLink)
                                                 << "127.0.0.1:6800" << "9600" << -1 << false << false;
    QTest::newRow("tcp, IPv6 in brackets") << "--tcp [::1]:7000 status" << int(CtlPlan::TcpLink) << "[::1]:7000"
                                           << "9600" << -1 << false << false;
    QTest::newRow("tcp, bare IPv6") << "--tcp fe80::1 status" << int(CtlPlan::TcpLink) << "[fe80::1]:6800" << "9600"
                                    << -1 << false << false;
    QTest::newRow("id 0") << "--tcp h --id 0 status" << int(CtlPlan::TcpLink) << "h:6800" << "9600" << 0 << false << false;
    QTest::newRow("id 12, given after the command") << "--tcp h status --id=12" << int(CtlPlan::TcpLink) << "h:6800"
                                                    << "9600" << 12 << false << false;
}

// plan.idGiven must match whether the row gives an id; plan.id is compared only then, so a row
// with -1 says nothing of its value.
void tst_CtlParser::linkAndOptions()
{
    QFETCH(QString, line);
    QFETCH(int, id);
    const CtlParser::Result r = parse(line);
    QCOMPARE(r.text, QString());
    QCOMPARE(r.outcome, CtlParser::Result::Run);
    QTEST(int(r.plan.link), "link");
    QTEST(r.plan.linkName(), "name");
    QTEST(r.plan.baud, "baud");
    QCOMPARE(r.plan.idGiven, id >= 0);
    if (id >= 0)
        QCOMPARE(r.plan.id, id);
    QTEST(r.plan.json, "json");
    QTEST(r.plan.verbose, "verbose");
}

// Each row is a single command, given after a TCP link. The numbers and texts columns are the
// fields the step is parsed into.
void tst_CtlParser::stepsHoldWhatTheAdapterTakes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<CtlStep::Kind>("kind");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QStringList>("texts");

    using L = QList<int>;
    // The input counts from 1 on the line and from 0 in the step (5 becomes 4). Outputs stay texts
    // but lose leading zeros ("01" becomes "1").
    QTest::newRow("route: input from 0, outputs as plain decimal texts")
        << "route 5 16 01 3" << CtlStep::Route << L{4} << QStringList{"16", "1", "3"};
    QTest::newRow("route-all: every output") << "route-all 1" << CtlStep::Route << L{0} << outputs(1, 16);
    QTest::newRow("one-by-one") << "one-by-one" << CtlStep::OneByOne << L{} << QStringList{};
    QTest::newRow("input hdmi3") << "input Hdmi3" << CtlStep::InputHdmi << L{3} << QStringList{};
    QTest::newRow("input DP") << "input DP" << CtlStep::InputDp << L{} << QStringList{};
    QTest::newRow("wall: rows, columns, row gap, column gap") << "wall 1 15 0 255" << CtlStep::Wall << L{1, 15, 0, 255}
                                                              << QStringList{};
    QTest::newRow("address open") << "address OPEN" << CtlStep::Address << L{1} << QStringList{};
    QTest::newRow("address close") << "address close" << CtlStep::Address << L{0} << QStringList{};
    QTest::newRow("turn") << "turn 16 1" << CtlStep::Turn << L{16, 1} << QStringList{};
    QTest::newRow("no-turn") << "no-turn 1 16" << CtlStep::NoTurn << L{1, 16} << QStringList{};
    QTest::newRow("audio") << "audio 4" << CtlStep::Audio << L{4} << QStringList{};
    // A name is looked up in the resolution list: "1280x720" stands at index 2. A plain number is
    // taken as the index itself.
    QTest::newRow("resolution by name") << "resolution 1280x720" << CtlStep::Resolution << L{2} << QStringList{};
    QTest::newRow("resolution by index") << "resolution 4" << CtlStep::Resolution << L{4} << QStringList{};
    QTest::newRow("status") << "status" << CtlStep::Status << L{} << QStringList{};
    QTest::newRow("netcard get") << "netcard get" << CtlStep::NetCardGet << L{} << QStringList{};
    QTest::newRow("netcard set: addresses as given")
        << "netcard set 10.0.0.02 255.255.0.0 10.0.0.1" << CtlStep::NetCardSet << L{}
        << QStringList{"10.0.0.02", "255.255.0.0", "10.0.0.1"};
    QTest::newRow("netcard reset") << "netcard reset" << CtlStep::NetCardReset << L{} << QStringList{};
    QTest::newRow("send") << "send 0D1V2." << CtlStep::Send << L{} << QStringList{"0D1V2."};
    QTest::newRow("send-hex: bytes only") << "send-hex C5 3A" << CtlStep::SendHex << L{} << QStringList{};
    QTest::newRow("preset list") << "preset list" << CtlStep::PresetList << L{} << QStringList{};
    QTest::newRow("preset save") << "preset save Lobby" << CtlStep::PresetSave << L{} << QStringList{"Lobby"};
    QTest::newRow("preset recall") << "preset recall Lobby" << CtlStep::PresetRecall << L{} << QStringList{"Lobby"};
    QTest::newRow("preset delete") << "preset delete Lobby" << CtlStep::PresetDelete << L{} << QStringList{"Lobby"};
    QTest::newRow("watch") << "watch" << CtlStep::Watch << L{} << QStringList{};
    QTest::newRow("log") << "log" << CtlStep::Log << L{} << QStringList{};
    QTest::newRow("log since a time, as given") << "log --since 2026-12-13T09:30:00+01:00" << CtlStep::Log << L{}
                                                << QStringList{"2026-12-13T09:30:00+01:00"};
    QTest::newRow("names of the inputs") << "names inputs" << CtlStep::Names << L{1} << QStringList{};
    QTest::newRow("names of the outputs") << "names outputs" << CtlStep::Names << L{0} << QStringList{};
    QTest::newRow("clients list") << "clients list" << CtlStep::ClientsList << L{} << QStringList{};
    QTest::newRow("clients revoke") << "clients revoke stage" << CtlStep::ClientsRevoke << L{} << QStringList{"stage"};
}

// The link is given only so that a device command is accepted; the row then yields exactly one
// step.
void tst_CtlParser::stepsHoldWhatTheAdapterTakes()
{
    QFETCH(QString, command);
    const CtlParser::Result r = parse("--tcp 127.0.0.1 " + command);
    QCOMPARE(r.text, QString());
    QCOMPARE(r.plan.steps.size(), 1);
    const CtlStep &step = r.plan.steps.first();
    QTEST(step.kind, "kind");
    QTEST(step.numbers, "numbers");
    QTEST(step.texts, "texts");
}

// Reuses the same rows, so every command checked for its fields is checked for its command row as
// well.
void tst_CtlParser::everyStepRunsOnALinkAndThroughAService_data()
{
    stepsHoldWhatTheAdapterTakes_data();
}

// A step carries the row of the command that read it: the row must know how to run it on the
// device and how to ask a service for it, in a request the service's control protocol knows.
void tst_CtlParser::everyStepRunsOnALinkAndThroughAService()
{
    QFETCH(QString, command);
    QFETCH(CtlStep::Kind, kind);
    const CtlParser::Result r = parse("--tcp 127.0.0.1 " + command);
    QCOMPARE(r.outcome, CtlParser::Result::Run);
    const CtlStep &step = r.plan.steps.first();
    QVERIFY(step.command);
    // The row's name must be the line's first word, so "route-all 1" must carry a row named
    // "route-all" and not the one of "route".
    QCOMPARE(QString(step.command->name), command.section(' ', 0, 0));
    QVERIFY(step.command->runOnDevice);
    if (kind == CtlStep::Watch || kind == CtlStep::Names) {
        QVERIFY(!step.command->request); // it asks for nothing: it prints what the service announces
        return;
    }
    QVERIFY(step.command->request);
    // The request's "cmd" entry must be a name ControlSession knows. On failure the message shows
    // the name that was not found.
    const QString request = step.command->request(step).value("cmd").toString();
    QVERIFY2(ControlSession::commandNames().contains(request), qPrintable(request));
}

// The link column holds -1 where the line must be refused; the error column is then a piece of the
// message. Only listing and deleting presets run with no link at all. A baud alone makes no link,
// and a name one longer than Preset::NameMaxLength is refused.
void tst_CtlParser::presetsAreListedAndDeletedWithoutALink_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("link"); // CtlPlan::Link, or -1 for an error
    QTest::addColumn<QString>("error");

    QTest::newRow("list") << "preset list" << int(CtlPlan::NoLink) << "";
    QTest::newRow("delete") << "preset delete a" << int(CtlPlan::NoLink) << "";
    QTest::newRow("list and delete") << "preset delete a -- preset list --json" << int(CtlPlan::NoLink) << "";
    QTest::newRow("list with a link given") << "--tcp h preset list" << int(CtlPlan::TcpLink) << "";
    QTest::newRow("save needs a link") << "preset save a" << -1 << "no link given";
    QTest::newRow("recall needs a link") << "preset recall a" << -1 << "no link given";
    QTest::newRow("list, then a device command") << "preset list -- status" << -1 << "no link given";
    QTest::newRow("a baud without its port") << "--baud 9600 preset list" << -1 << "no link given";
    QTest::newRow("list takes nothing more") << "preset list all" << -1 << "wrong number of arguments";
    QTest::newRow("a name too long") << "preset delete " + QString(Preset::NameMaxLength + 1, 'n') << -1
                                     << "is not a preset name";
    QTest::newRow("unknown action") << "--tcp h preset load a" << -1 << "unknown action \"load\"";
}

// For a refused line only the outcome and the text are checked; the plan is left alone.
void tst_CtlParser::presetsAreListedAndDeletedWithoutALink()
{
    QFETCH(QString, line);
    QFETCH(int, link);
    QFETCH(QString, error);
    const CtlParser::Result r = parse(line);
    if (link < 0) {
        QCOMPARE(r.outcome, CtlParser::Result::Error);
        QVERIFY2(r.text.contains(error), qPrintable(r.text));
        return;
    }
    QCOMPARE(r.text, QString());
    QCOMPARE(r.outcome, CtlParser::Result::Run);
    QCOMPARE(int(r.plan.link), link);
}

// The words are given as a list, so "3A 0" and "A B" each stay one argument. "--" ends one command
// and begins the next. The hex words join into bytes in any letter case, a space inside a word
// parts two bytes, and "0" becomes 00, giving C5 3A 00. The text of send stays "A B", space
// included.
void tst_CtlParser::commandsKeepTheirOrder()
{
    const CtlParser::Result r = CtlParser::parse({"--tcp", "h", "send-hex", "c5", "3A 0", "--", "status", "--", "send", "A B"});
    QCOMPARE(r.outcome, CtlParser::Result::Run);
    QCOMPARE(r.plan.steps.size(), 3);
    QCOMPARE(r.plan.steps.at(0).kind, CtlStep::SendHex);
    QCOMPARE(r.plan.steps.at(0).bytes, QByteArray("\xC5\x3A\x00", 3));
    QCOMPARE(r.plan.steps.at(1).kind, CtlStep::Status);
    QCOMPARE(r.plan.steps.at(2).texts, QStringList{"A B"});
}

// Only a TCP link through the card ends when the card takes new settings.
void tst_CtlParser::netcardChangesMayEndASerialRun()
{
    // Over serial both steps are kept, in order. The same two commands over TCP are refused as a
    // whole, with outcome Error.
    const CtlParser::Result r = parse("--serial /dev/ttyUSB0 netcard reset -- netcard get");
    QCOMPARE(r.outcome, CtlParser::Result::Run);
    QCOMPARE(r.plan.steps.size(), 2);
    QCOMPARE(parse("--tcp h netcard reset -- netcard get").outcome, CtlParser::Result::Error);
}

void tst_CtlParser::sendTakesTextsThatLookLikeOptions()
{
    // "-R" is no option matrixctl knows, so it becomes the text to send. "-v" is known, so it sets
    // verbose even after send, and only "X" is sent.
    const CtlParser::Result text = CtlParser::parse({"--tcp", "h", "send", "-R"});
    QCOMPARE(text.outcome, CtlParser::Result::Run);
    QCOMPARE(text.plan.steps.first().texts, QStringList{"-R"});
    // A known option stays an option.
    const CtlParser::Result option = CtlParser::parse({"--tcp", "h", "send", "-v", "X"});
    QCOMPARE(option.outcome, CtlParser::Result::Run);
    QVERIFY(option.plan.verbose);
    QCOMPARE(option.plan.steps.first().texts, QStringList{"X"});
}

void tst_CtlParser::generalHelpListsEveryCommand()
{
    // Help is given whatever else the line holds: here a link to an address that would not
    // connect. Each command's usage must stand on a line of its own, indented by two spaces.
    for (const QString &line : {QString("--help"), QString("-h"), QString("--tcp nowhere:0 -h")}) {
        const CtlParser::Result r = parse(line);
        QCOMPARE(r.outcome, CtlParser::Result::Help);
        for (const QString &command : CtlHelp::commands())
            QVERIFY2(r.text.contains("\n  " + CtlHelp::usage(command) + "\n"), qPrintable(command));
        QVERIFY(r.text.contains("Exit status:"));
        QVERIFY(r.text.contains("Examples:\n  matrixctl "));
    }
}

void tst_CtlParser::everyCommandHasHelpWithExamples_data()
{
    // One row per command named by the help, so a command added there is tested here as well.
    QTest::addColumn<QString>("command");
    for (const QString &command : CtlHelp::commands())
        QTest::newRow(qPrintable(command)) << command;
}

void tst_CtlParser::everyCommandHasHelpWithExamples()
{
    QFETCH(QString, command);
    // Words that would be wrong arguments do not keep --help from giving the command's help.
    const CtlParser::Result r = parse(command + " extra words --help");
    QCOMPARE(r.outcome, CtlParser::Result::Help);
    // "ports" reads the system, not the device: it alone takes no link.
    const QString link = command == "ports" ? QString() : QString("LINK [OPTIONS] ");
    QVERIFY(r.text.startsWith("Usage: matrixctl " + link + CtlHelp::usage(command) + "\n"));
    // The examples of a command that takes a link begin with an option ("--"); those of "ports" do
    // not.
    QVERIFY(r.text.contains("Examples:\n  matrixctl " + QString(link.isEmpty() ? "" : "--")));
    // Each example is a line the parser accepts.
    const QStringList lines = r.text.split('\n');
    // Goes over the lines after "Examples:" while they begin with "  matrixctl ", twelve
    // characters, which mid(12) cuts off. splitCommand keeps a quoted name as one word, as a shell
    // would.
    for (int i = lines.indexOf("Examples:") + 1; i < lines.size() && lines.at(i).startsWith("  matrixctl "); ++i) {
        const QStringList words = QProcess::splitCommand(lines.at(i).mid(12));
        const CtlParser::Result example = CtlParser::parse(words);
        QVERIFY2(example.outcome == CtlParser::Result::Run, qPrintable(lines.at(i) + ": " + example.text));
    }
    // The parser knows every command the help names.
    QVERIFY(!parse("--tcp h " + command).text.contains("unknown command"));
}

void tst_CtlParser::helpForAnUnknownCommandIsAnError()
{
    // Help for a command the parser does not know is an Error, not Help, and its text begins by
    // quoting the unknown name.
    const CtlParser::Result r = parse("fly --help");
    QCOMPARE(r.outcome, CtlParser::Result::Error);
    QVERIFY(r.text.startsWith("unknown command \"fly\""));
}

// An empty error means the line runs. Otherwise the column is the start of the message:
// --token-file is taken only with --server, it must be followed by a path, and clients takes only
// list or revoke.
void tst_CtlParser::aTokenFileGoesWithAService_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error"); // empty: runs, showing the file's token
    QTest::newRow("with --server") << "--server 192.0.2.20 --token-file /etc/matrix/desk.token status" << QString();
    QTest::newRow("with --tcp") << "--tcp 192.0.2.20 --token-file /etc/matrix/desk.token status"
                                << "--token-file goes with --server (a service on this machine needs no token)";
    QTest::newRow("without a path") << "--server 192.0.2.20 status --token-file" << "option --token-file needs a value";
    QTest::newRow("clients, unknown action") << "--server 192.0.2.20 clients add desk" << "clients: unknown action \"add\" (list or revoke)";
}

// On a run, the plan holds the token file's path exactly as given.
void tst_CtlParser::aTokenFileGoesWithAService()
{
    QFETCH(QString, line);
    QFETCH(QString, error);
    const CtlParser::Result r = parse(line);
    if (error.isEmpty()) {
        QCOMPARE(r.outcome, CtlParser::Result::Run);
        QCOMPARE(r.plan.tokenFile, QStringLiteral("/etc/matrix/desk.token"));
        return;
    }
    QCOMPARE(r.outcome, CtlParser::Result::Error);
    QVERIFY2(r.text.startsWith(error), qPrintable(r.text));
}

// The parser needs no windows, so the tests run with a core application and no GUI.
QTEST_GUILESS_MAIN(tst_CtlParser)
#include "tst_CtlParser.moc"
