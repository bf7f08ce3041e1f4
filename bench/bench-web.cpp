// Figures of the web port, against matrixd on the simulator (both run as programs, on loopback):
// matrixd's resident memory per connected WebSocket client, and the time from a route request
// (sent by one of them) until the first and the last of 1, 10 and 64 WebSocket clients has the
// change: the route frame's way to the device, with the device's pauses, and the announcement.
// Prints figures; passes or fails nothing.
#include "BenchStats.h"
#include "ScratchDir.h"
#include "SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWebSocket>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Upper bound for each wait in this bench: matrixd naming its web port, a phase's clients all
// being admitted, and every client seeing one change.
constexpr int WaitMs = 20000;
// One phase per count, in this order. Each phase connects fresh clients and closes them before the
// next.
const int ClientCounts[] = {1, 10, 64};

// matrixd started on the simulator, every port chosen by the system.
class Service
{
public:
    // Starts matrixd from the bench's own directory against the simulator's port, in its own
    // scratch directory, and keeps the event loop running until its output names the web port. On
    // timeout it prints everything matrixd said and leaves webPort() at 0, which main checks.
    explicit Service(quint16 simPort)
    {
        // Merged channels put the port line in readAll() whichever stream matrixd writes it to.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QCoreApplication::applicationDirPath() + "/matrixd",
                      {"--tcp", QStringLiteral("127.0.0.1:%1").arg(simPort), "--workdir", dir.path(), "--videohub-port", "0",
                       "--control-port", "0", "--http-port", "0", "--poll-seconds", "0"});
        const bool started = QTest::qWaitFor([this] {
            // Output is collected into seen between polls, because webPort() parses all of it from
            // the start each time.
            seen += process.readAll();
            return webPort() != 0;
        }, WaitMs);
        if (!started)
            std::fprintf(stderr, "bench-web: matrixd said: %s\n", seen.constData());
    }
    // Ends the child before the members go; dir, declared first, is destroyed after process.
    ~Service()
    {
        process.terminate();
        process.waitForFinished();
    }
    quint16 webPort() const
    {
        // Finds ":<digits> (web)" anywhere in the collected output. For example, "...:43117 (web)"
        // gives 43117. No match, or digits too large for quint16, gives 0.
        return QRegularExpression(":(\\d+) \\(web\\)").match(QString::fromLocal8Bit(seen)).captured(1).toUShort();
    }
    // Reads the VmRSS line of the Linux /proc status file for matrixd's pid. It returns 0 when the
    // file cannot be opened or the line is absent.
    double residentKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        const QRegularExpressionMatch m = QRegularExpression("VmRSS:\\s+(\\d+) kB").match(QString::fromLatin1(status.readAll()));
        return m.captured(1).toDouble();
    }

private:
    ScratchDir dir;
    QProcess process;
    QByteArray seen;
};

// Each Client is heap-allocated behind a unique_ptr, so the raw pointer captured by the message
// lambdas stays valid while the vector grows.
struct Client
{
    QWebSocket socket;
    qint64 changedAt = -1; // when the last awaited "routes" message came, on the bench's clock
};

// Closes the clients and lets the service see them go, so the next phase has all its places.
void closeClients(std::vector<std::unique_ptr<Client>> &clients)
{
    for (auto &c : clients)
        c->socket.close();
    // clear() destroys the sockets, and with them every connection to their signals. The pause
    // then gives matrixd time to handle the closes.
    clients.clear();
    QTest::qWait(500);
}

// Opens count sockets at once and counts a "state" message as a client being admitted. The call
// waits for all of them, or reports how many came, and returns every client either way.
std::vector<std::unique_ptr<Client>> connectClients(int count, quint16 port, const QElapsedTimer &clock)
{
    std::vector<std::unique_ptr<Client>> clients;
    int ready = 0;
    for (int k = 0; k < count; ++k) {
        clients.emplace_back(new Client);
        Client *c = clients.back().get();
        QObject::connect(&c->socket, &QWebSocket::textMessageReceived, [c, &ready, &clock](const QString &text) {
            // Text that is not a JSON object, or that has no "class", yields an empty kind and is
            // ignored.
            const QString kind = QJsonDocument::fromJson(text.toUtf8()).object().value("class").toString();
            if (kind == QLatin1String("state"))
                ++ready;
            else if (kind == QLatin1String("routes"))
                c->changedAt = clock.nsecsElapsed();
        });
        c->socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    }
    if (!QTest::qWaitFor([&ready, count] { return ready == count; }, WaitMs))
        std::fprintf(stderr, "bench-web: only %d of %d clients connected\n", ready, count);
    // These lambdas hold ready, a local, by reference. They must be cut before returning, or a
    // later message would write to a dead stack variable.
    for (auto &c : clients)
        QObject::disconnect(&c->socket, &QWebSocket::textMessageReceived, nullptr, nullptr);
    return clients;
}

void memoryPerClient(Service &service, const QElapsedTimer &clock)
{
    // The pause lets matrixd settle, so the "before" figure is not taken mid-allocation.
    QTest::qWait(500);
    const double before = service.residentKiB();
    const int count = 64;
    // Always 64 clients, whatever ClientCounts holds. For example, 10000 → 12560 KiB gives 2560 /
    // 64 = 40.0 KiB per client.
    auto clients = connectClients(count, service.webPort(), clock);
    QTest::qWait(500);
    const double after = service.residentKiB();
    BenchStats::printLine(QStringLiteral("memory per idle WebSocket client: %1 KiB (matrixd's resident set %2 -> %3 KiB with %4 clients)")
                              .arg((after - before) / count, 0, 'f', 1)
                              .arg(before, 0, 'f', 0)
                              .arg(after, 0, 'f', 0)
                              .arg(count));
    closeClients(clients);
}

// One route, sent by the first client; the times until the first and the last client had the
// change, in ms.
QPair<double, double> oneChange(int input, std::vector<std::unique_ptr<Client>> &clients, const QElapsedTimer &clock)
{
    // Resetting to -1 makes only this change's message count. The lambda matches the compact text
    // "class":"routes" instead of parsing JSON, so a message with spaces around the colon would
    // not count.
    for (auto &c : clients) {
        c->changedAt = -1;
        QObject::connect(&c->socket, &QWebSocket::textMessageReceived, [c = c.get(), &clock](const QString &text) {
            if (text.contains(QLatin1String("\"class\":\"routes\"")))
                c->changedAt = clock.nsecsElapsed();
        });
    }
    // The id repeats the input; output 1 is the only output moved.
    const QJsonObject route{{"id", input}, {"cmd", "route"}, {"input", input}, {"outputs", QJsonArray{1}}};
    // Taken before sending, so every time includes the frame's way out through the first client.
    const qint64 sent = clock.nsecsElapsed();
    clients.front()->socket.sendTextMessage(QString::fromUtf8(QJsonDocument(route).toJson(QJsonDocument::Compact)));
    const bool allHadIt = QTest::qWaitFor([&clients] {
        return std::all_of(clients.begin(), clients.end(), [](const auto &c) { return c->changedAt >= 0; });
    }, WaitMs);
    // Reports how many clients never saw the change and how many of those sockets are no longer
    // connected, then goes on with what it has.
    if (!allHadIt) {
        const auto missing = std::count_if(clients.begin(), clients.end(), [](const auto &c) { return c->changedAt < 0; });
        const auto closed = std::count_if(clients.begin(), clients.end(),
                                          [](const auto &c) { return c->socket.state() != QAbstractSocket::ConnectedState; });
        std::fprintf(stderr, "bench-web: %ld clients never had the change (%ld closed)\n", long(missing), long(closed));
    }
    qint64 first = std::numeric_limits<qint64>::max(), last = 0;
    for (auto &c : clients) {
        // Cutting this repetition's lambdas leaves the next oneChange's as the only ones.
        QObject::disconnect(&c->socket, &QWebSocket::textMessageReceived, nullptr, nullptr);
        first = std::min(first, c->changedAt);
        last = std::max(last, c->changedAt);
    }
    // Nanoseconds to milliseconds. For example, sent at 5,000,000 ns and first at 5,800,000 ns
    // gives 0.80 ms.
    return {(first - sent) / 1e6, (last - sent) / 1e6};
}

void changeToClients(Service &service, int repetitions, const QElapsedTimer &clock)
{
    // This count carries across phases, so no phase begins with the route the previous one ended
    // on.
    int changes = 0; // every route moves output 1, phase after phase
    for (int count : ClientCounts) {
        auto clients = connectClients(count, service.webPort(), clock);
        QVector<double> firsts, lasts;
        for (int k = 0; k < repetitions; ++k) {
            // The input alternates 2, 3, 2, 3. With 21 repetitions, phase one uses changes 0..20
            // and ends on input 2, so phase two starts at change 21 with input 3.
            const auto times = oneChange(2 + changes++ % 2, clients, clock);
            firsts << times.first;
            lasts << times.second;
        }
        BenchStats::printLine(QStringLiteral("a route to %1 WebSocket client(s): first has it after %2 ms, last after %3 ms "
                                             "(medians of %4)")
                                  .arg(count, 2)
                                  .arg(BenchStats::median(firsts), 0, 'f', 2)
                                  .arg(BenchStats::median(lasts), 0, 'f', 2)
                                  .arg(repetitions));
        closeClients(clients);
    }
}

} // namespace

// argv[1] sets the repetitions per phase, at least 1 (text that is not a number gives atoi 0,
// hence 1). The default is 21. Returns 1 if either program fails to start.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int repetitions = argc > 1 ? qMax(1, atoi(argv[1])) : 21;
    SimProcess sim({"--port", "0"});
    if (!sim.waitForListening()) {
        std::fprintf(stderr, "bench-web: the simulator did not start\n");
        return 1;
    }
    Service service(sim.port());
    if (service.webPort() == 0) {
        std::fprintf(stderr, "bench-web: matrixd did not start\n");
        return 1;
    }
    // The clock starts only after both programs are up; all timestamps are read from this one
    // timer.
    QElapsedTimer clock;
    clock.start();
    BenchStats::printLine(QStringLiteral("Web port (matrixd on matrix-sim over TCP, all on loopback):"));
    // Memory is measured first, on a matrixd that has not yet carried any route traffic from this
    // bench.
    memoryPerClient(service, clock);
    changeToClients(service, repetitions, clock);
    return 0;
}
