// Click to last byte of "Switch" after a splice setting and of "One By One", against the floor the
// design fixes. The real switcher and splice panels drive the one adapter over a real link: a
// pseudo-terminal pair (opened at 9600 and at 115200 baud) and a loopback TCP peer. The peer
// records when each write arrives. A pseudo-terminal passes bytes at once, whatever its baud rate,
// so the serial rows put the recorded writes through a model of the line (10 bits a byte, one byte
// after another at the baud rate) to tell when the last byte would have left a real serial port.
//
// The floor is the design's schedule with no time spent anywhere else, through the same line:
// the matrix-select frame at the click, the route frame one frame pause later, and, for "One By
// One", the pause after it (the panel is busy until then). The matrix-select frame's bytes leave
// the line during the pause, so only the route frame's bytes add to the floor.
//
//   bench-switch [REPETITIONS]   (default 21 of each action on each link)
#include "BenchStats.h"
#include "ModalQuestion.h"
#include "PtyPair.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "WidgetFinder.h"
#include "panels/CSwitcherFrame.h"
#include "panels/spliceframe.h"
#include "protocol/CommandBuilder.h"
#include "protocol/protocoladapter.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace BenchStats;

namespace {

constexpr int DefaultRepetitions = 21;
constexpr double Goal = 1.05;
constexpr double BitsPerByte = 10.0; // start bit, 8 data bits, stop bit
constexpr qint64 NsPerMs = 1000000;
constexpr int BytesWaitMs = 3000;

enum class Action { Switch, OneByOne };

struct Write
{
    qint64 atNs; // from the click
    int bytes;
};

// When the last byte has left a line of the given baud rate (0: a line with no time per byte),
// for writes handed to it at the given times.
qint64 lastByteOnLine(const QList<Write> &writes, int baud)
{
    qint64 lineFree = 0;
    for (const Write &w : writes) {
        const qint64 start = std::max(w.atNs, lineFree);
        lineFree = start + (baud > 0 ? qint64(w.bytes * BitsPerByte * 1e9 / baud) : 0);
    }
    return lineFree;
}

struct Link
{
    QString name;
    int baud; // 0 for TCP
    StreamPeer *peer;
};

QtMessageHandler defaultOutput = nullptr;

// The panels log every setting they send; only warnings and worse are kept.
void dropDebugOutput(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && defaultOutput)
        defaultOutput(type, context, message);
}

class SwitchBench
{
public:
    SwitchBench();
    bool isReady() const { return spliceOk && switchButton && oneByOneButton; }
    // Median click-to-end time of the action on the open link, in ms; negative when it failed.
    double measure(const Link &link, Action action, int repetitions);
    double floorMs(int baud, Action action) const;

private:
    bool spliceSetting(StreamPeer &peer);
    QList<Write> writesOf(StreamPeer &peer, qint64 clickNs, const QByteArray &expected) const;

    const CommandBuilder builder{};
    QWidget host;
    QPushButton *spliceOk = nullptr;
    QPushButton *switchButton = nullptr;
    QPushButton *oneByOneButton = nullptr;
};

SwitchBench::SwitchBench()
{
    auto *splice = new spliceframe(&host);
    auto *switcher = new CSwitcherFrame(&host);
    auto *column = new QVBoxLayout(&host);
    column->addWidget(splice);
    column->addWidget(switcher);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return;
    spliceOk = buttonWithText<QPushButton>(splice, QStringLiteral("OK"));
    switchButton = buttonWithText<QPushButton>(switcher, QStringLiteral("Switch"));
    oneByOneButton = buttonWithText<QPushButton>(switcher, QStringLiteral("One By One"));
    for (const char *box : {"Input 2", "Output 3"}) {
        if (QAbstractButton *b = buttonWithText(switcher, QLatin1String(box)))
            clickButton(b);
    }
}

// The wall's layout as set with its "OK": afterwards the adapter selects the matrix again.
bool SwitchBench::spliceSetting(StreamPeer &peer)
{
    peer.clear();
    clickButton(spliceOk);
    const int size = builder.spliceSelectFrame().size() + builder.spliceModelFrame(1, 1, 0, 0).size();
    const bool arrived = peer.waitForBytes(size, BytesWaitMs);
    peer.clear();
    return arrived && protocoladapter::getInstance().isSpliceMode();
}

// The writes that arrived since the click; empty unless they are exactly the expected bytes.
QList<Write> SwitchBench::writesOf(StreamPeer &peer, qint64 clickNs, const QByteArray &expected) const
{
    QList<Write> writes;
    if (!peer.waitForBytes(expected.size(), BytesWaitMs) || peer.received() != expected)
        return writes;
    for (const StreamPeer::Chunk &c : peer.chunks())
        writes << Write{c.atNs - clickNs, c.bytes.size()};
    return writes;
}

double SwitchBench::measure(const Link &link, Action action, int repetitions)
{
    QPushButton *button = action == Action::Switch ? switchButton : oneByOneButton;
    // On a link whose routes were never read the panel asks before its first route; that answer is
    // the operator's time, not the panel's, so it is given once here, outside the figures.
    ModalQuestion::during(QStringLiteral("Send"), [&] { clickButton(button); });
    link.peer->waitForBytes(builder.routeTableFrame({}).size(), BytesWaitMs);
    QVector<double> samples;
    for (int i = 0; i < repetitions; ++i) {
        if (!spliceSetting(*link.peer))
            return -1.0;
        const qint64 clickNs = link.peer->elapsedNs();
        clickButton(button);
        const qint64 returnedNs = link.peer->elapsedNs() - clickNs;
        const QByteArray expected =
            builder.matrixSelectFrame()
            + builder.routeTableFrame(protocoladapter::getInstance().currentRouteTable());
        const QList<Write> writes = writesOf(*link.peer, clickNs, expected);
        if (writes.isEmpty())
            return -1.0;
        qint64 endNs = lastByteOnLine(writes, link.baud);
        if (action == Action::OneByOne)
            endNs = std::max(endNs, returnedNs);
        samples << double(endNs) / NsPerMs;
    }
    return median(samples);
}

double SwitchBench::floorMs(int baud, Action action) const
{
    const qint64 pauseNs = qint64(protocoladapter::FramePauseMs) * NsPerMs;
    const QList<Write> schedule = {{0, int(builder.matrixSelectFrame().size())},
                                   {pauseNs, int(builder.routeTableFrame({}).size())}};
    qint64 endNs = lastByteOnLine(schedule, baud);
    if (action == Action::OneByOne)
        endNs = std::max(endNs, 2 * pauseNs);
    return double(endNs) / NsPerMs;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    defaultOutput = qInstallMessageHandler(dropDebugOutput);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRepetitions;

    ScratchDir dir; // the panels keep their settings files here
    SwitchBench bench;
    if (!bench.isReady()) {
        printLine(QStringLiteral("switch: the panels' buttons were not found"));
        return 1;
    }
    protocoladapter &adapter = protocoladapter::getInstance();
    PtyPair pty;
    TcpPeer tcp;

    printLine(QStringLiteral("Click to last byte, after a splice setting, %1 repetitions, medians")
                  .arg(repetitions));
    printLine(QStringLiteral("%1 %2 %3 %4 %5 %6")
                  .arg(QStringLiteral("link"), -22)
                  .arg(QStringLiteral("action"), -30)
                  .arg(QStringLiteral("floor"), 10)
                  .arg(QStringLiteral("measured"), 10)
                  .arg(QStringLiteral("ratio"), 7)
                  .arg(QStringLiteral("met"), 4));

    const QList<Link> links = {{QStringLiteral("serial 9600 baud"), 9600, &pty},
                               {QStringLiteral("serial 115200 baud"), 115200, &pty},
                               {QStringLiteral("TCP 127.0.0.1"), 0, &tcp}};
    const QList<QPair<Action, QString>> actions = {
        {Action::Switch, QStringLiteral("Switch (to last byte)")},
        {Action::OneByOne, QStringLiteral("One By One (+ pause after)")}};
    bool allMeasured = true;
    for (const Link &link : links) {
        if (adapter.isSerialConnected())
            adapter.closeSerial();
        const bool open = link.baud > 0
                              ? adapter.openSerial(pty.slaveName(), QString::number(link.baud))
                              : adapter.connectNet(QStringLiteral("127.0.0.1"), QString::number(tcp.port()));
        for (const auto &[action, name] : actions) {
            const double floor = bench.floorMs(link.baud, action);
            const double measured = open ? bench.measure(link, action, repetitions) : -1.0;
            const bool measuredOk = measured > 0;
            allMeasured = allMeasured && measuredOk;
            const double r = ratio(measured, floor);
            printLine(QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(link.name, -22)
                          .arg(name, -30)
                          .arg(QStringLiteral("%1 ms").arg(floor, 0, 'f', 2), 10)
                          .arg(measuredOk ? QStringLiteral("%1 ms").arg(measured, 0, 'f', 2)
                                          : QStringLiteral("failed"),
                               10)
                          .arg(measuredOk ? QStringLiteral("%1x").arg(r, 0, 'f', 3) : QStringLiteral("-"), 7)
                          .arg(measuredOk ? QLatin1String(meets(r, Goal)) : QLatin1String("-"), 4));
        }
    }
    adapter.disconnectNet();
    return allMeasured ? 0 : 1;
}
