// The link options (--serial, --baud, --tcp, --id) mean the same to matrixd and to matrixctl: one
// table of lines, each read by both programs' parsers in-process, gives the same link or the same
// message.
#include "CtlParser.h"
#include "MatrixdOptions.h"
#include "protocol/LinkOptions.h"

#include <QtTest>

namespace {

// One program's reading of the options, in a form both programs can be compared in.
struct Read
{
    bool ok = false;
    QString text; // "serial ADDRESS NUMBER ID" or "tcp ADDRESS NUMBER ID" (ID -1: not given), or the message
};

Read throughMatrixctl(const QStringList &options)
{
    // status is added as the command so a good link reaches Run.
    const CtlParser::Result r = CtlParser::parse(options + QStringList{"status"});
    if (r.outcome != CtlParser::Result::Run)
        return {false, r.text.section(QLatin1Char('\n'), 0, 0)}; // without the hint that follows
    const CtlPlan &p = r.plan;
    const bool serial = p.link == CtlPlan::SerialLink;
    // The serial form shows port and baud, the TCP form host and port; an ID not given shows as
    // -1.
    return {true, QStringLiteral("%1 %2 %3 %4")
                      .arg(serial ? "serial" : "tcp", serial ? p.serialPort : p.host, serial ? p.baud : p.tcpPort)
                      .arg(p.idGiven ? p.id : -1)};
}

Read throughMatrixd(const QStringList &options)
{
    MatrixdOptions o;
    // The program name goes first, as in a real argument list.
    if (o.parse(QStringList{"matrixd"} + options) != MatrixdOptions::Outcome::Run)
        return {false, o.message()};
    // matrixId is printed as it stands, so the good rows expect it to read -1 when no --id is
    // given.
    return {true, QStringLiteral("%1 %2 %3 %4")
                      .arg(o.linkKind == LinkKind::Serial ? "serial" : "tcp", o.endpoint.address)
                      .arg(o.endpoint.number)
                      .arg(o.matrixId)};
}

} // namespace

class tst_LinkOptions : public QObject
{
    Q_OBJECT

private slots:
    void bothProgramsReadTheLinkAlike_data();
    void bothProgramsReadTheLinkAlike();
};

void tst_LinkOptions::bothProgramsReadTheLinkAlike_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected"); // the link read, or the message

    const auto good = [](const char *name, const QStringList &options, const QString &link) {
        QTest::newRow(name) << options << true << link;
    };
    const auto bad = [](const char *name, const QStringList &options, const QString &message) {
        QTest::newRow(name) << options << false << message;
    };
    // Without --baud a serial link reads as 9600.
    good("serial, default baud", {"--serial", "/dev/ttyUSB0"}, "serial /dev/ttyUSB0 9600 -1");
    good("serial at 115200", {"--serial", "/dev/ttyUSB0", "--baud", "115200"}, "serial /dev/ttyUSB0 115200 -1");
    good("tcp host and port", {"--tcp", "192.168.1.168:4001"}, "tcp 192.168.1.168 4001 -1");
    // A host without a port takes 6800.
    good("tcp host takes the card's port", {"--tcp", "192.168.1.168"}, "tcp 192.168.1.168 6800 -1");
    good("tcp host name", {"--tcp", "switcher.local:6801"}, "tcp switcher.local 6801 -1");
    // The brackets around an IPv6 address are dropped and the port after them kept.
    good("tcp IPv6 in brackets with a port", {"--tcp", "[::1]:4001"}, "tcp ::1 4001 -1");
    // The colons of a bare IPv6 address are not taken as a port separator, so 6800 is used.
    good("tcp bare IPv6 takes the card's port", {"--tcp", "fe80::1"}, "tcp fe80::1 6800 -1");
    good("tcp highest port", {"--tcp", "127.0.0.1:65535"}, "tcp 127.0.0.1 65535 -1");
    good("id 0", {"--tcp", "127.0.0.1", "--id", "0"}, "tcp 127.0.0.1 6800 0");
    good("id 255", {"--serial", "/dev/ttyS0", "--id", "255"}, "serial /dev/ttyS0 9600 255");

    bad("no link", {}, "no link given: use --serial PORT or --tcp HOST[:PORT]");
    bad("both links", {"--serial", "/dev/null", "--tcp", "127.0.0.1"}, "give either --serial or --tcp, not both");
    bad("baud without serial", {"--tcp", "127.0.0.1", "--baud", "9600"}, "--baud is for a serial link (--serial PORT)");
    bad("baud of no rate", {"--serial", "/dev/null", "--baud", "1234"}, "--baud: 1234 is neither 9600 nor 115200");
    // A leading zero is refused rather than read as 9600.
    bad("baud with a leading zero", {"--serial", "/dev/null", "--baud", "09600"}, "--baud: 09600 is neither 9600 nor 115200");
    bad("tcp port 0", {"--tcp", "127.0.0.1:0"}, "--tcp: port \"0\" is not a number 1-65535");
    bad("tcp port too high", {"--tcp", "127.0.0.1:65536"}, "--tcp: port \"65536\" is not a number 1-65535");
    bad("tcp port not a number", {"--tcp", "127.0.0.1:http"}, "--tcp: port \"http\" is not a number 1-65535");
    bad("tcp port empty", {"--tcp", "127.0.0.1:"}, "--tcp: port \"\" is not a number 1-65535");
    bad("tcp without a host", {"--tcp", ":6800"}, "--tcp: \":6800\" is not HOST[:PORT]");
    bad("tcp with a blank", {"--tcp", "my host"}, "--tcp: \"my host\" is not HOST[:PORT]");
    // An empty value gives the general missing-value message, not the HOST[:PORT] one.
    bad("tcp empty", {"--tcp="}, "option --tcp needs a value");
    bad("id too high", {"--tcp", "127.0.0.1", "--id", "256"}, "--id: \"256\" is not a matrix ID (a number 0-255)");
    // Written with = so -1 arrives as the value of --id.
    bad("id negative", {"--tcp", "127.0.0.1", "--id=-1"}, "--id: \"-1\" is not a matrix ID (a number 0-255)");
    bad("id not a number", {"--tcp", "127.0.0.1", "--id", "one"}, "--id: \"one\" is not a matrix ID (a number 0-255)");
}

void tst_LinkOptions::bothProgramsReadTheLinkAlike()
{
    QFETCH(QStringList, options);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    const Read ctl = throughMatrixctl(options);
    const Read daemon = throughMatrixd(options);
    // Each program's own text is printed if its success differs from the row's.
    QVERIFY2(ctl.ok == ok, qPrintable(ctl.text));
    QVERIFY2(daemon.ok == ok, qPrintable(daemon.text));
    // Both must give the expected text, so they also agree with each other.
    QCOMPARE(ctl.text, expected);
    QCOMPARE(daemon.text, expected);
}

QTEST_GUILESS_MAIN(tst_LinkOptions)
#include "tst_LinkOptions.moc"
