// Soak figures of matrixd, run as a program on the simulator (both on loopback): its resident
// memory and processor time while 200 clients, spread over its four listeners, read everything it
// sends and 10 of them send 10 000 routes as fast as they can; how many routes its queue took and
// how many it refused for being full; how many frames reached the simulator. Two loads, one after
// the other: every sender writes its routes at once (what the queue refuses past its bound), then
// every sender sends a route as soon as its previous one was answered (a Videohub ACK comes once
// the request was read, a control-port answer once the device took the route).
// Prints figures; passes or fails nothing.
//
//   bench-soak [TIME_LIMIT_SECONDS]   (default 300: the longest wait for a load's last answer)
#include "BenchStats.h"
#include "MatrixdProcess.h"
#include "ScratchDir.h"
#include "SimProcess.h"
#include "service/ServiceLimits.h"
#include "settings/DeviceFacts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <iterator>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

enum class Listener { Videohub, ControlTcp, ControlLocal, Web };
const Listener Listeners[] = {Listener::Videohub, Listener::ControlTcp, Listener::ControlLocal, Listener::Web};
// 200 clients in all, within every listener's own limit.
constexpr int ClientsPerListener = 50;
static_assert(ClientsPerListener <= ServiceLimits::MaxClients, "a listener closes clients past its limit");
// The first clients of the Videohub listener and of the control port over TCP send.
const Listener SendingListeners[] = {Listener::Videohub, Listener::ControlTcp};
constexpr int SendersPerListener = 5;
constexpr int RoutesPerSender = 1000;
constexpr int RouteCount = int(std::size(SendingListeners)) * SendersPerListener * RoutesPerSender;

// How many routes a sender has unanswered at most.
struct Load
{
    const char *name;
    int window;
};
const Load Loads[] = {{"every sender writes its routes at once", RoutesPerSender},
                      {"every sender sends a route once its previous one was answered", 1}};

constexpr int DefaultLimitSeconds = 300; // one route at a time is answered after the frame's pause
constexpr int ConnectWaitMs = 30000;
constexpr int QuietMs = 1000;  // matrixd before the first figure, and the clients once connected
constexpr int SettleMs = 5000; // after a load's last answer, before the settled figures
constexpr int PollMs = 20;

const QByteArray VideohubGreetingEnd = "END PRELUDE:";
const QByteArray StateClass = "\"class\":\"state\"";
const QByteArray AnswerClass = "\"class\":\"answer\"";

// What a sender was told. A Videohub ACK says only that the request was read: whether the queue
// took it is in matrixd's log (VideohubOutcome).
struct Answers
{
    int acks = 0;
    int naks = 0;
    int ok = 0;
    int refused = 0; // refused before anything was sent: the queue was full
    int failed = 0;

    int count() const { return acks + naks + ok + refused + failed; }
    Answers &operator+=(const Answers &o)
    {
        acks += o.acks;
        naks += o.naks;
        ok += o.ok;
        refused += o.refused;
        failed += o.failed;
        return *this;
    }
};

// Where matrixd listens.
struct Endpoints
{
    quint16 videohub = 0;
    quint16 control = 0;
    QString local;
    quint16 web = 0;
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A "VmRSS" or "VmHWM" line of /proc/PID/status, in MiB.
double memoryMiB(qint64 pid, const char *field)
{
    const QRegularExpression line(QStringLiteral("%1:\\s+(\\d+) kB").arg(QLatin1String(field)));
    return line.match(QString::fromLatin1(procFile(pid, "status"))).captured(1).toDouble() / 1024.0;
}

// User and system time from /proc/PID/stat, in seconds: the 14th and 15th fields, counted after
// the program's name, which may hold spaces.
double cpuSeconds(qint64 pid)
{
    const QByteArray stat = procFile(pid, "stat");
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    constexpr int UserTime = 14 - 3, SystemTime = 15 - 3; // the list starts at the 3rd field
    if (fields.size() <= SystemTime)
        return 0.0;
    return (fields.at(UserTime).toDouble() + fields.at(SystemTime).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// The n-th route of all (from 0): every output in turn, the input moving on at each round, so
// that each route changes the table.
int outputOf(int n)
{
    return n % DeviceFacts::OutputCount;
}

int inputOf(int n)
{
    return (n / DeviceFacts::OutputCount) % DeviceFacts::InputCount;
}

QByteArray videohubRoute(int n)
{
    return QByteArray("VIDEO OUTPUT ROUTING:\n") + QByteArray::number(outputOf(n)) + ' ' + QByteArray::number(inputOf(n)) + "\n\n";
}

QByteArray controlRoute(int n)
{
    const QJsonObject request{{"id", n}, {"cmd", "route"}, {"input", inputOf(n) + 1}, {"outputs", QJsonArray{outputOf(n) + 1}}};
    return QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
}

// One client of a listener: reads all it is sent and takes note of its greeting (the whole
// state). A sender also sends routes, keeping at most a window of them unanswered.
class Client
{
public:
    explicit Client(Listener where) : where(where) {}

    void open(const Endpoints &at)
    {
        if (where == Listener::Web) {
            web.reset(new QWebSocket);
            QObject::connect(web.get(), &QWebSocket::textMessageReceived, [this](const QString &text) {
                const QByteArray message = text.toUtf8();
                bytes += message.size();
                onMessage(message);
            });
            web->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(at.web)));
            return;
        }
        if (where == Listener::ControlLocal) {
            auto *socket = new QLocalSocket;
            stream.reset(socket);
            socket->connectToServer(at.local);
        } else {
            auto *socket = new QTcpSocket;
            stream.reset(socket);
            socket->connectToHost(QHostAddress(QHostAddress::LocalHost), where == Listener::Videohub ? at.videohub : at.control);
        }
        QObject::connect(stream.get(), &QIODevice::readyRead, [this] { readLines(); });
    }

    Listener listener() const { return where; }
    bool greeted() const { return hasGreeting; }
    qint64 received() const { return bytes; }
    const Answers &answers() const { return heard; }
    bool connected() const
    {
        if (web)
            return web->state() == QAbstractSocket::ConnectedState;
        if (auto *tcp = qobject_cast<QTcpSocket *>(stream.get()))
            return tcp->state() == QAbstractSocket::ConnectedState;
        return static_cast<QLocalSocket *>(stream.get())->state() == QLocalSocket::ConnectedState;
    }

    // Routes first to first + count - 1, at most window of them unanswered; the answers are
    // counted afresh.
    void sendRoutes(int first, int count, int window)
    {
        heard = Answers();
        next = first;
        end = first + count;
        sendUpTo(first + window);
    }

private:
    // Routes up to (not including) route limit, written at once.
    void sendUpTo(int limit)
    {
        QByteArray text;
        for (; next < std::min(limit, end); ++next)
            text += where == Listener::Videohub ? videohubRoute(next) : controlRoute(next);
        if (!text.isEmpty())
            stream->write(text);
    }

    void onAnswer()
    {
        sendUpTo(next + 1);
    }

    void readLines()
    {
        const QByteArray data = stream->readAll();
        bytes += data.size();
        partial += data;
        int start = 0;
        for (int lineEnd = partial.indexOf('\n'); lineEnd >= 0; lineEnd = partial.indexOf('\n', start)) {
            const QByteArray line = partial.mid(start, lineEnd - start);
            if (where == Listener::Videohub)
                onVideohubLine(line);
            else
                onMessage(line);
            start = lineEnd + 1;
        }
        partial.remove(0, start);
    }

    void onVideohubLine(const QByteArray &line)
    {
        if (line == VideohubGreetingEnd) {
            hasGreeting = true;
        } else if (line == "ACK") {
            ++heard.acks;
            onAnswer();
        } else if (line == "NAK") {
            ++heard.naks;
            onAnswer();
        }
    }

    // Only greetings and answers are parsed: the announcements are only counted in bytes.
    void onMessage(const QByteArray &message)
    {
        if (message.contains(StateClass)) {
            hasGreeting = true;
            return;
        }
        if (!message.contains(AnswerClass))
            return;
        const QJsonObject answer = QJsonDocument::fromJson(message).object();
        if (answer.value("ok").toBool())
            ++heard.ok;
        else if (answer.value("refused").toBool())
            ++heard.refused;
        else
            ++heard.failed;
        onAnswer();
    }

    Listener where;
    std::unique_ptr<QIODevice> stream; // Videohub and control port, TCP or local socket
    std::unique_ptr<QWebSocket> web;
    QByteArray partial;
    qint64 bytes = 0;
    bool hasGreeting = false;
    Answers heard;
    int next = 0; // the next route to send
    int end = 0;
};

using Clients = std::vector<std::unique_ptr<Client>>;

Clients openClients(const Endpoints &at)
{
    Clients clients;
    for (Listener where : Listeners) {
        for (int k = 0; k < ClientsPerListener; ++k) {
            clients.emplace_back(new Client(where));
            clients.back()->open(at);
        }
    }
    return clients;
}

template <typename Test>
int countOf(const Clients &clients, Test test)
{
    return int(std::count_if(clients.begin(), clients.end(), [&test](const auto &c) { return test(*c); }));
}

std::vector<Client *> sendersOf(const Clients &clients)
{
    std::vector<Client *> senders;
    for (Listener where : SendingListeners) {
        int taken = 0;
        for (const auto &c : clients) {
            if (c->listener() == where && taken++ < SendersPerListener)
                senders.push_back(c.get());
        }
    }
    return senders;
}

Answers answersOf(const std::vector<Client *> &senders)
{
    Answers all;
    for (const Client *s : senders)
        all += s->answers();
    return all;
}

// The Videohub routes as matrixd's log tells them: done, failed on the device, or not taken
// (refused before anything was sent: the queue was full).
struct VideohubOutcome
{
    int done = 0;
    int failed = 0;
    int notTaken = 0;

    VideohubOutcome() = default;
    explicit VideohubOutcome(const QString &log)
    {
        const QRegularExpression line(QStringLiteral("^matrixd: videohub \\S+ (route .* done|route .* failed: |route not taken: )"),
                                      QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(log); it.hasNext();) {
            const QString what = it.next().captured(1);
            if (what.endsWith(QLatin1String("done")))
                ++done;
            else if (what.startsWith(QLatin1String("route not taken")))
                ++notTaken;
            else
                ++failed;
        }
    }
};

// Frames the simulator understood or rejected, those whose report starts with what: it prints
// one "[link] ..." line for each, besides its lines about clients.
int framesIn(const QString &simulatorOutput, const QString &what = QString())
{
    const QRegularExpression line(QStringLiteral("^\\[\\w+\\] (?!client |dropping )%1").arg(QRegularExpression::escape(what)),
                                  QRegularExpression::MultilineOption);
    int count = 0;
    for (auto it = line.globalMatch(simulatorOutput); it.hasNext(); it.next())
        ++count;
    return count;
}

// What one load measured; processor times in seconds.
struct LoadFigures
{
    bool allAnswered = false;
    qint64 loadMs = 0; // from the first route sent to the last answer
    double cpuLoad = 0.0;
    double cpuAfter = 0.0;
    double cpuOthers = 0.0;
    Answers answers;
    VideohubOutcome videohub;
    QString simulatorHeard;
    qint64 lastFrameMs = 0; // after the first route was sent
};

// What the bench runs against, and the simulator's output watched as it grows: the last frame's
// arrival on the bench's clock.
class Bench
{
public:
    Bench(SimProcess &sim, MatrixdProcess &matrixd, int limitMs) : sim(sim), matrixd(matrixd), limitMs(limitMs)
    {
        clock.start();
    }

    void printMemory(const QString &when)
    {
        const qint64 pid = matrixd.processId();
        BenchStats::printLine(QStringLiteral("  matrixd resident memory %1: %2 MiB (VmRSS); the peak so far %3 MiB (VmHWM)")
                                  .arg(when)
                                  .arg(memoryMiB(pid, "VmRSS"), 0, 'f', 1)
                                  .arg(memoryMiB(pid, "VmHWM"), 0, 'f', 1));
    }

    bool connect(const Clients &clients)
    {
        return runUntil([&clients] { return countOf(clients, [](const Client &c) { return c.greeted(); }) == int(clients.size()); },
                        ConnectWaitMs);
    }

    // The load's routes are numbered on from the previous load's, so every route changes the table.
    void run(const Load &load, int index, const std::vector<Client *> &senders)
    {
        BenchStats::printLine(QStringLiteral("Load %1: %2").arg(index + 1).arg(QLatin1String(load.name)));
        const LoadFigures figures = measure(load, index, senders);
        printMemory(QStringLiteral("%1 s after the load").arg(SettleMs / 1000));
        printTimes(figures);
        printRoutes(figures);
        printFrames(figures);
    }

    qint64 elapsedMs() const { return clock.elapsed(); }

private:
    // Turns the event loop until the condition holds or the time is up, watching the simulator.
    template <typename Done>
    bool runUntil(Done done, int timeoutMs)
    {
        const qint64 deadline = clock.elapsed() + timeoutMs;
        while (!done() && clock.elapsed() < deadline) {
            runFor(PollMs);
            noteFrames();
        }
        return done();
    }

    void noteFrames()
    {
        const int size = sim.output().size();
        if (size != simSeen) {
            simSeen = size;
            lastFrameMs = clock.elapsed();
        }
    }

    // What else takes the machine's processors meanwhile: the simulator and the clients.
    double cpuOfOthers() const
    {
        return cpuSeconds(sim.processId()) + cpuSeconds(QCoreApplication::applicationPid());
    }

    // Sends the load, waits for its answers and then lets matrixd settle.
    LoadFigures measure(const Load &load, int index, const std::vector<Client *> &senders)
    {
        const qint64 pid = matrixd.processId();
        const int logStart = matrixd.log().size();
        const int simStart = sim.output().size();
        const double cpuBefore = cpuSeconds(pid);
        const double othersBefore = cpuOfOthers();
        const qint64 loadStart = clock.elapsed();
        for (int k = 0; k < int(senders.size()); ++k)
            senders[k]->sendRoutes(index * RouteCount + k * RoutesPerSender, RoutesPerSender, load.window);
        LoadFigures f;
        f.allAnswered = runUntil([&senders] { return answersOf(senders).count() >= RouteCount; }, limitMs);
        f.loadMs = clock.elapsed() - loadStart;
        f.cpuLoad = cpuSeconds(pid) - cpuBefore;
        f.cpuOthers = cpuOfOthers() - othersBefore;
        runUntil([] { return false; }, SettleMs);
        f.cpuAfter = cpuSeconds(pid) - cpuBefore - f.cpuLoad;
        f.answers = answersOf(senders);
        f.videohub = VideohubOutcome(matrixd.log().mid(logStart));
        f.simulatorHeard = sim.output().mid(simStart);
        f.lastFrameMs = qMax<qint64>(0, lastFrameMs - loadStart);
        return f;
    }

    static void printTimes(const LoadFigures &f)
    {
        BenchStats::printLine(QStringLiteral("  matrixd processor time (user + system): %1 s during the load (%2 s wall, %3 % of one "
                                             "core), %4 s in the %5 s after")
                                  .arg(f.cpuLoad, 0, 'f', 2)
                                  .arg(f.loadMs / 1000.0, 0, 'f', 2)
                                  .arg(f.loadMs > 0 ? 100.0 * f.cpuLoad * 1000.0 / f.loadMs : 0.0, 0, 'f', 0)
                                  .arg(f.cpuAfter, 0, 'f', 2)
                                  .arg(SettleMs / 1000));
        BenchStats::printLine(QStringLiteral("    the simulator and this bench (its clients) used %1 s during the load")
                                  .arg(f.cpuOthers, 0, 'f', 2));
    }

    static void printRoutes(const LoadFigures &f)
    {
        const Answers &a = f.answers;
        const VideohubOutcome &v = f.videohub;
        BenchStats::printLine(QStringLiteral("  routes answered: %1 of %2%3; %4 taken, %5 refused (the queue holds %6 operations, "
                                             "%7 requests), %8 failed")
                                  .arg(a.count())
                                  .arg(RouteCount)
                                  .arg(f.allAnswered ? QString() : QStringLiteral(" (time limit reached)"))
                                  .arg(a.ok + v.done)
                                  .arg(a.refused + v.notTaken)
                                  .arg(ServiceLimits::MaxQueued)
                                  .arg(ServiceLimits::MaxWaitingRequests)
                                  .arg(a.failed + v.failed));
        BenchStats::printLine(QStringLiteral("    control port: %1 ok, %2 refused, %3 failed; Videohub: %4 ACK, %5 NAK, "
                                             "of which matrixd's log has %6 done, %7 not taken, %8 failed")
                                  .arg(a.ok)
                                  .arg(a.refused)
                                  .arg(a.failed)
                                  .arg(a.acks)
                                  .arg(a.naks)
                                  .arg(v.done)
                                  .arg(v.notTaken)
                                  .arg(v.failed));
    }

    static void printFrames(const LoadFigures &f)
    {
        BenchStats::printLine(QStringLiteral("  the simulator received %1 frames (%2 route tables), the last %3 s after the load began")
                                  .arg(framesIn(f.simulatorHeard))
                                  .arg(framesIn(f.simulatorHeard, QStringLiteral("route table")))
                                  .arg(f.lastFrameMs / 1000.0, 0, 'f', 2));
    }

    SimProcess &sim;
    MatrixdProcess &matrixd;
    int limitMs;
    QElapsedTimer clock;
    int simSeen = -1;
    qint64 lastFrameMs = 0;
};

void printClients(const Clients &clients, qint64 wallMs)
{
    qint64 received = 0;
    for (const auto &c : clients)
        received += c->received();
    BenchStats::printLine(QStringLiteral("Clients still connected: %1 of %2; %3 MiB received by them in all; %4 s wall time in all")
                              .arg(countOf(clients, [](const Client &c) { return c.connected(); }))
                              .arg(clients.size())
                              .arg(received / 1048576.0, 0, 'f', 1)
                              .arg(wallMs / 1000.0, 0, 'f', 1));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int limitMs = (argc > 1 ? qMax(1, atoi(argv[1])) : DefaultLimitSeconds) * 1000;
    ScratchDir dir;
    SimProcess sim({"--port", "0"});
    if (!sim.waitForListening()) {
        std::fprintf(stderr, "bench-soak: the simulator did not start\n");
        return 1;
    }
    MatrixdProcess matrixd(MatrixdProcess::testArguments(sim.port(), dir.path()) << "--http-port" << "0", dir.path());
    if (!matrixd.waitForListening() || matrixd.webPort() == 0 || matrixd.localSocketPath().isEmpty()) {
        std::fprintf(stderr, "bench-soak: matrixd did not start: %s\n", qPrintable(matrixd.log()));
        return 1;
    }
    const Endpoints at{matrixd.videohubPort(), matrixd.controlPort(), matrixd.localSocketPath(), matrixd.webPort()};
    BenchStats::printLine(QStringLiteral("Soak (matrixd on matrix-sim over TCP, all on loopback): %1 clients, %2 on each of the "
                                         "Videohub port, the control port over TCP and over the local socket, and the WebSocket; "
                                         "%3 Videohub and %3 control-port (TCP) clients send %4 routes each, %5 in all")
                              .arg(ClientsPerListener * int(std::size(Listeners)))
                              .arg(ClientsPerListener)
                              .arg(SendersPerListener)
                              .arg(RoutesPerSender)
                              .arg(RouteCount));
    Bench bench(sim, matrixd, limitMs);
    runFor(QuietMs);
    bench.printMemory(QStringLiteral("before the clients"));
    const Clients clients = openClients(at);
    if (!bench.connect(clients))
        std::fprintf(stderr, "bench-soak: only %d of %d clients were greeted\n",
                     countOf(clients, [](const Client &c) { return c.greeted(); }), int(clients.size()));
    runFor(QuietMs);
    bench.printMemory(QStringLiteral("with the clients idle"));
    const std::vector<Client *> senders = sendersOf(clients);
    for (int k = 0; k < int(std::size(Loads)); ++k)
        bench.run(Loads[k], k, senders);
    printClients(clients, bench.elapsedMs());
    return 0;
}
