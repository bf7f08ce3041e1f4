// matrix-sim as a program: its command line, where it listens, one client at a time, and the
// faults it plays when asked. Every connection goes to a loopback address.
#include "ScratchDir.h"
#include "SimProcess.h"
#include "protocol/CommandBuilder.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QtTest>
#include <QTcpSocket>

namespace {

// Every wait on a process, a socket or a serial line is bounded by this, so a run or a reply that
// never comes fails the check instead of hanging the test.
constexpr int WaitMs = 5000;

// Outcome of one run of the program; exitCode stays -1 when the run had to be killed or did not
// exit normally, and out and err then stay empty or hold only what it wrote.
struct Finished
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the program with the given arguments and waits up to WaitMs for it to end by itself. On a
// timeout it kills the process and returns a default Finished, so any check on exit code 0, 1 or 2
// fails. Both output streams are read only after the process has ended and are decoded with the
// local 8-bit encoding.
Finished runToEnd(const QStringList &arguments)
{
    QProcess p;
    p.start(SimProcess::programPath(), arguments);
    Finished f;
    if (!p.waitForFinished(WaitMs)) {
        p.kill();
        p.waitForFinished(WaitMs);
        return f;
    }
    // A crash maps to -1, which matches none of the exit codes the cases expect.
    f.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    f.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    f.err = QString::fromLocal8Bit(p.readAllStandardError());
    return f;
}

// Returns whether the connection was made within WaitMs; a refused or unanswered connection
// returns false.
bool connectTo(QTcpSocket &socket, const QString &address, quint16 port)
{
    socket.connectToHost(address, port);
    return socket.waitForConnected(WaitMs);
}

// Takes a QIODevice, so TCP sockets and serial ports alike can be used. It writes the command,
// then reads until at least expected bytes have come in or a read wait of WaitMs passes with
// nothing new. The result can be shorter than expected, or longer when a last chunk carries more;
// callers check the size themselves. A 79-byte reply arriving as 40 and 39 bytes takes two passes
// of the loop.
QByteArray exchange(QIODevice &socket, const QByteArray &command, int expected)
{
    socket.write(command);
    socket.waitForBytesWritten(WaitMs);
    QByteArray reply;
    while (reply.size() < expected && socket.waitForReadyRead(WaitMs))
        reply += socket.readAll();
    return reply;
}

} // namespace

// Each case runs its own program or simulator process, so, unlike the adapter tests, the cases
// share nothing but the frame builder and can run in any order.
class tst_matrixsim_options : public QObject
{
    Q_OBJECT

private slots:
    void helpDocumentsEveryOption();
    void refusesBadArguments_data();
    void refusesBadArguments();
    void leavesAnExistingFileAlone();
    void replacesTheLinkOfAKilledRun();
    void listensOnTheGivenLoopbackAddress();
    void laterClientReplacesTheEarlier();
    void faultsFromTheCommandLine_data();
    void faultsFromTheCommandLine();
    void serialLineIsNeverDropped();

private:
    CommandBuilder builder;
};

void tst_matrixsim_options::helpDocumentsEveryOption()
{
    const Finished f = runToEnd({"--help"});
    QCOMPARE(f.exitCode, 0);
    // Each option must appear with its argument placeholder exactly as spelled here.
    const QStringList documented{"--listen <ADDR>", "--port <N>", "--pty <PATH>", "--delay <MS>", "--silent",
                                 "--short", "--garbage", "--drop-after <N>", "--help"};
    for (const QString &option : documented)
        QVERIFY2(f.out.contains(option), qPrintable(option));
    // What HWS and HWR do to the listener.
    QVERIFY(f.out.contains("127.x.y.z"));
    QVERIFY(f.out.contains("only stored"));
}

// Each row gives arguments that must be refused and a piece of text the error output must contain.
void tst_matrixsim_options::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");

    QTest::newRow("address that is not loopback") << QStringList{"--listen", "192.168.1.5"} << "loopback addresses only";
    QTest::newRow("host name") << QStringList{"--listen", "example"} << "numeric address";
    // 70000 is above 65535, the largest TCP port.
    QTest::newRow("port too large") << QStringList{"--port", "70000"} << "--port wants a number";
    QTest::newRow("negative delay") << QStringList{"--delay", "-1"} << "--delay wants a number";
    QTest::newRow("drop-after not a number") << QStringList{"--drop-after", "x"} << "--drop-after wants a number";
    QTest::newRow("empty pty path") << QStringList{"--pty", ""} << "--pty wants a path";
    // For an unknown option the message only has to name the option.
    QTest::newRow("unknown option") << QStringList{"--fast"} << "fast";
    QTest::newRow("stray argument") << QStringList{"6800"} << "unexpected argument";
}

void tst_matrixsim_options::refusesBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    const Finished f = runToEnd(arguments);
    // Refused arguments end with exit code 2, kept apart from exit code 1, which a run that fails
    // later gives in leavesAnExistingFileAlone.
    QCOMPARE(f.exitCode, 2);
    QVERIFY2(f.err.contains(reason), qPrintable(f.err));
    // The refusal comes before any listening socket is opened.
    QVERIFY(!f.out.contains("listening"));
}

void tst_matrixsim_options::leavesAnExistingFileAlone()
{
    ScratchDir dir;
    QVERIFY(dir.write("tty", "keep"));
    const Finished f = runToEnd({"--port", "0", "--pty", dir.filePath("tty")});
    QCOMPARE(f.exitCode, 1);
    QVERIFY2(f.err.contains("not replaced"), qPrintable(f.err));
    QCOMPARE(dir.read("tty"), QByteArray("keep"));
}

// A killed run leaves its link behind; the next run on the same path takes it over, also when the
// system gives it the pseudo-terminal number the killed run had.
void tst_matrixsim_options::replacesTheLinkOfAKilledRun()
{
    ScratchDir dir;
    const QString path = dir.filePath("tty");
    const QRegularExpression serialLine("serial line at " + QRegularExpression::escape(path));
    // Three runs on one path, each killed so that its link stays; every next run must still report
    // its serial line at that same path.
    for (int run = 0; run < 3; ++run) {
        SimProcess sim({"--port", "0", "--pty", path});
        QVERIFY2(sim.waitForOutput(serialLine), qPrintable(sim.output()));
        sim.kill();
        QVERIFY(QFileInfo(path).isSymLink()); // nothing cleaned up
    }
}

void tst_matrixsim_options::listensOnTheGivenLoopbackAddress()
{
    SimProcess sim({"--listen", "127.0.0.3", "--port", "0"});
    QVERIFY(sim.waitForListening());
    QVERIFY(sim.output().contains(QStringLiteral("listening on TCP 127.0.0.3:%1").arg(sim.port())));

    QTcpSocket socket;
    QVERIFY(connectTo(socket, "127.0.0.3", sim.port()));
    // The HWC query's reply is expected to be exactly 79 bytes, and exchange stops reading once it
    // has them.
    const QByteArray reply = exchange(socket, "HWC", 79);
    QCOMPARE(reply.size(), 79);
    // The card starts with the address and port it listens on.
    QVERIFY2(reply.startsWith(QStringLiteral("HNW127.0.0.3,%1,").arg(sim.port()).toLatin1()), reply.constData());
    QVERIFY(sim.stop());
}

void tst_matrixsim_options::laterClientReplacesTheEarlier()
{
    SimProcess sim({"--port", "0"});
    QVERIFY(sim.waitForListening());
    QTcpSocket first;
    QTcpSocket second;
    QVERIFY(connectTo(first, "127.0.0.1", sim.port()));
    QVERIFY(sim.waitForOutput(QRegularExpression("client connected")));
    QVERIFY(connectTo(second, "127.0.0.1", sim.port()));
    // The first client may already be closed by the time it is checked; otherwise its
    // disconnection must arrive within WaitMs.
    QVERIFY(first.state() == QAbstractSocket::UnconnectedState || first.waitForDisconnected(WaitMs));
    QVERIFY(sim.waitForOutput(QRegularExpression("dropped: replaced by")));
    // The replacing client is served: the status query built from 0x82 gets a full 14-byte reply.
    QCOMPARE(exchange(second, builder.statusQueryFrame(0x82), 14).size(), 14);
}

// One row for each fault option: --short cuts the 14-byte reply to 13, --silent sends nothing,
// --delay 300 needs at least 300 ms, and with --drop-after 1 the connection ends after the single
// query.
void tst_matrixsim_options::faultsFromTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("replySize"); // of the route query's reply
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<bool>("dropped");

    QTest::newRow("none") << QStringList{} << 14 << 0 << false;
    QTest::newRow("--short") << QStringList{"--short"} << 13 << 0 << false;
    QTest::newRow("--delay 300") << QStringList{"--delay", "300"} << 14 << 300 << false;
    QTest::newRow("--silent") << QStringList{"--silent"} << 0 << 0 << false;
    QTest::newRow("--garbage") << QStringList{"--garbage"} << 14 << 0 << false;
    QTest::newRow("--drop-after 1") << QStringList{"--drop-after", "1"} << 14 << 0 << true;
}

void tst_matrixsim_options::faultsFromTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, replySize);
    QFETCH(int, atLeastMs);
    QFETCH(bool, dropped);
    SimProcess sim(QStringList{"--port", "0"} + arguments);
    QVERIFY(sim.waitForListening());
    QTcpSocket socket;
    QVERIFY(connectTo(socket, "127.0.0.1", sim.port()));

    QElapsedTimer sent;
    sent.start();
    socket.write(builder.statusQueryFrame(0x82));
    QVERIFY(socket.waitForBytesWritten(WaitMs));
    QVERIFY(sim.waitForOutput(QRegularExpression("status query 82 answered")));
    // The program reports a command before it answers it; a silent one has had its chance once
    // the report is out and the line stays quiet a while. Part of the answer may already be in.
    QByteArray reply = socket.readAll();
    // The loop asks for at least one byte even when none is expected. For --silent (replySize 0)
    // each wait lasts only 200 ms, so a quiet line ends the loop with an empty reply. For the
    // other rows it waits up to WaitMs per chunk until replySize bytes are in.
    while (reply.size() < qMax(replySize, 1) && socket.waitForReadyRead(replySize > 0 ? WaitMs : 200))
        reply += socket.readAll();
    QCOMPARE(reply.size(), replySize);
    // The timer started before the write, so the --delay row shows the answer took at least 300 ms
    // in all.
    QVERIFY(sent.elapsed() >= atLeastMs);
    // Only rows with dropped set may lose the connection; every other fault must leave the client
    // connected after its answer.
    if (dropped)
        QVERIFY(socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(WaitMs));
    else
        QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
}

// --drop-after drops TCP clients only: the serial line keeps answering.
void tst_matrixsim_options::serialLineIsNeverDropped()
{
    ScratchDir dir;
    SimProcess sim({"--port", "0", "--drop-after", "1", "--pty", dir.filePath("tty")});
    QVERIFY(sim.waitForOutput(QRegularExpression("serial line at")));
    QSerialPort line(dir.filePath("tty"));
    QVERIFY(line.open(QIODevice::ReadWrite));
    // With --drop-after 1 a TCP client would be cut after its first command; four queries in a row
    // on the serial line must each still get a non-empty answer.
    for (int query : {0x81, 0x82, 0x83, 0x81})
        QVERIFY(!exchange(line, builder.statusQueryFrame(query), 12).isEmpty());
}

QTEST_GUILESS_MAIN(tst_matrixsim_options)
#include "tst_matrixsim_options.moc"
