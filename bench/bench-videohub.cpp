// Figures of the Videohub listener: a change announced to 1, 10 and 64 connected controllers
// (time until the last has the block, memory per idle controller), a single route from a
// controller to the last byte on the device's wire, and a burst of sixteen single routes sent
// within 5 ms (frames written, time to the last byte). The device is a scripted peer that
// answers the status queries; the controllers are plain sockets read on a thread of their own,
// as separate programs would. Prints figures; passes or fails nothing.
#include "BenchStats.h"
#include "DeviceAnswers.h"
#include "ScratchDir.h"
#include "TcpPeer.h"
#include "protocol/CommandBuilder.h"
#include "protocol/protocoladapter.h"
#include "service/MatrixService.h"
#include "service/VideohubServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Samples = 21;
constexpr int WaitMs = 20000;
constexpr double RouteGoal = 1.05; // a route's last byte against the design's floor
constexpr qint64 PeerSettleNs = 20 * 1000000;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double residentKiB()
{
    long pages = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        long size = 0;
        if (std::fscanf(f, "%ld %ld", &size, &pages) != 2)
            pages = 0;
        std::fclose(f);
    }
    return pages * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

template <typename Done>
bool runUntil(Done done, int timeoutMs)
{
    const qint64 end = nowNs() + qint64(timeoutMs) * 1000000;
    while (!done()) {
        if (nowNs() > end)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Controllers that read all the time, on their own thread, and note when each first holds the
// text awaited.
class Room
{
public:
    explicit Room(quint16 port) : port(port) {}
    ~Room()
    {
        running = false;
        if (reader.joinable())
            reader.join();
        for (int fd : fds)
            ::close(fd);
    }

    bool open(int count)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = connectTo(port);
            if (fd < 0)
                return false;
            fds.push_back(fd);
        }
        buffers.resize(fds.size());
        seenAt.assign(fds.size(), -1);
        running = true;
        reader = std::thread([this] { readLoop(); });
        return true;
    }
    void await(const QByteArray &text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        awaited = text;
        for (auto &b : buffers)
            b.clear();
        seenAt.assign(fds.size(), -1);
    }
    // When the last controller had it, or -1 while one has not.
    qint64 lastSeenNs()
    {
        std::lock_guard<std::mutex> lock(mutex);
        qint64 last = 0;
        for (qint64 t : seenAt) {
            if (t < 0)
                return -1;
            last = std::max(last, t);
        }
        return last;
    }

private:
    void readLoop()
    {
        std::vector<pollfd> polls;
        for (int fd : fds)
            polls.push_back({fd, POLLIN, 0});
        char chunk[65536];
        while (running) {
            if (::poll(polls.data(), polls.size(), 5) <= 0)
                continue;
            for (size_t i = 0; i < polls.size(); ++i) {
                if (!(polls[i].revents & POLLIN))
                    continue;
                const ssize_t n = ::read(fds[i], chunk, sizeof chunk);
                if (n > 0)
                    take(i, QByteArray(chunk, int(n)));
            }
        }
    }
    void take(size_t i, const QByteArray &bytes)
    {
        const qint64 at = nowNs();
        std::lock_guard<std::mutex> lock(mutex);
        buffers[i] += bytes;
        if (seenAt[i] < 0 && !awaited.isEmpty() && buffers[i].contains(awaited))
            seenAt[i] = at;
        // Only the tail can still hold the start of what is awaited.
        if (buffers[i].size() > 4096)
            buffers[i] = buffers[i].right(256);
    }

    quint16 port;
    std::vector<int> fds;
    std::vector<QByteArray> buffers;
    std::vector<qint64> seenAt;
    QByteArray awaited;
    std::mutex mutex;
    std::atomic<bool> running{false};
    std::thread reader;
};

QByteArray routingBlock(int output, int input)
{
    return "VIDEO OUTPUT ROUTING:\n" + QByteArray::number(output) + ' ' + QByteArray::number(input) + "\n\n";
}

void announceTo(MatrixService &service, const VideohubServer &videohub, int clients)
{
    // Each sample moves output 7 to another input, so that each is a change to announce.
    static int changes = 0;
    const quint16 port = videohub.serverPort();
    const double before = residentKiB();
    Room room(port);
    room.await("END PRELUDE:\n\n");
    // Connected from another thread: the listener accepts on this one meanwhile, and a backlog
    // shorter than the clients does not hold the connects up.
    std::atomic<int> opened{-1};
    std::thread opener([&room, &opened, clients] { opened = room.open(clients) ? 1 : 0; });
    runUntil([&opened] { return opened >= 0; }, WaitMs);
    opener.join();
    if (opened != 1 || !runUntil([&room] { return room.lastSeenNs() >= 0; }, WaitMs)) {
        std::printf("%d clients: could not connect them all\n", clients);
        return;
    }
    const double perClient = (residentKiB() - before) / clients;
    QVector<double> ms;
    for (int s = 0; s < Samples; ++s) {
        const int input = 1 + ++changes % 2;
        room.await(routingBlock(7, input));
        const qint64 start = nowNs();
        service.state().takeRoutes({{7, input}}, true, QStringLiteral("bench"));
        if (!runUntil([&room] { return room.lastSeenNs() >= 0; }, WaitMs))
            break;
        ms << (room.lastSeenNs() - start) / 1e6;
    }
    BenchStats::printLine(QStringLiteral("a change announced to %1 clients: last client has the block after %2 ms "
                                         "(median of %3; goal under 10 ms at 64)")
                              .arg(clients)
                              .arg(BenchStats::median(ms), 0, 'f', 3)
                              .arg(ms.size()));
    // Only the first round starts from memory never used: later rounds reuse what it freed.
    static bool firstRound = true;
    if (firstRound)
        BenchStats::printLine(QStringLiteral("resident memory per idle client, over %1 clients: %2 KiB (goal under 64 KiB; "
                                             "the controllers' reading thread counted in)")
                                  .arg(clients)
                                  .arg(perClient, 0, 'f', 1));
    firstRound = false;
}

// The next figures start with no client left from the previous ones.
bool allGone(const VideohubServer &videohub)
{
    return runUntil([&videohub] { return videohub.clientCount() == 0; }, WaitMs);
}

int routeFramesIn(const QByteArray &wire)
{
    const QByteArray start = CommandBuilder().routeTableFrame({}).left(5);
    return wire.count(start);
}

// Bytes the device received after a moment of its clock, and when the last of them came.
QByteArray wireSince(const TcpPeer &device, qint64 sinceNs, qint64 &lastNs)
{
    QByteArray bytes;
    lastNs = sinceNs;
    for (const auto &chunk : device.chunks()) {
        if (chunk.atNs < sinceNs)
            continue;
        bytes += chunk.bytes;
        lastNs = chunk.atNs;
    }
    return bytes;
}

// afterWall: a wall setting went before each route, so the device must first be put back in the
// matrix group: the matrix-select frame, the device's 100 ms pause, then the route frame. That
// pause is the design's floor, which the figure is held against.
void routesToTheWire(MatrixService &service, TcpPeer &device, quint16 port, int routes, bool afterWall = false)
{
    QVector<double> ms;
    QVector<double> frames;
    const int fd = connectTo(port);
    for (int s = 0; s < Samples && fd >= 0; ++s) {
        if (afterWall && !service.device().setInputSignal(1))
            continue;
        QMap<int, int> wanted;
        QList<QByteArray> blocks;
        for (int k = 0; k < routes; ++k) {
            // An output of its own for the series after a wall setting, so that its first route is a
            // change too.
            const int output = routes == 1 ? (afterWall ? 9 : 7) : k;
            wanted.insert(output, (output + s) % 4 + 1);
            blocks << routingBlock(output, wanted.value(output));
        }
        const qint64 start = device.elapsedNs();
        // Separate writes, as a controller sends separate button presses.
        for (const QByteArray &block : blocks)
            (void)::send(fd, block.constData(), block.size(), MSG_NOSIGNAL);
        const qint64 written = device.elapsedNs() - start;
        const bool done = runUntil([&] {
            const QMap<int, int> routes = service.state().routes();
            for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
                if (routes.value(it.key()) != it.value())
                    return false;
            return service.queue().idle();
        }, WaitMs);
        // The peer's reader records a frame a moment after the adapter wrote it; the figure is
        // the recorded arrival time, so this wait does not count.
        const qint64 settled = nowNs() + PeerSettleNs;
        runUntil([&] { return nowNs() > settled; }, WaitMs);
        qint64 last = 0;
        const QByteArray wire = wireSince(device, start, last);
        if (!done || (routes > 1 && written > 5000000))
            continue;
        ms << (last - start) / 1e6;
        frames << routeFramesIn(wire);
    }
    if (fd >= 0)
        ::close(fd);
    if (afterWall) {
        const double floor = protocoladapter::FramePauseMs;
        const double ratio = BenchStats::ratio(BenchStats::median(ms), floor);
        BenchStats::printLine(QStringLiteral("1 route block after a wall setting: last byte on the device's wire after %1 ms, "
                                             "floor %2 ms (the pause after the matrix-select frame), %3x, goal <= %4x: %5 "
                                             "(median of %6)")
                                  .arg(BenchStats::median(ms), 0, 'f', 2)
                                  .arg(floor, 0, 'f', 2)
                                  .arg(ratio, 0, 'f', 3)
                                  .arg(RouteGoal)
                                  .arg(QLatin1String(BenchStats::meets(ratio, RouteGoal)))
                                  .arg(ms.size()));
        return;
    }
    BenchStats::printLine(QStringLiteral("%1 route block%2 from a client: last byte on the device's wire after %3 ms, "
                                         "%4 route frame%5 (median of %6; the device's pause after a frame is %7 ms)")
                              .arg(routes)
                              .arg(routes == 1 ? "" : "s in 5 ms")
                              .arg(BenchStats::median(ms), 0, 'f', 2)
                              .arg(BenchStats::median(frames))
                              .arg(BenchStats::median(frames) == 1 ? "" : "s")
                              .arg(ms.size())
                              .arg(protocoladapter::FramePauseMs));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A line per client connected would drown the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("matrix.service.info=false"));
    ScratchDir dir; // where the service keeps its audit log while this runs
    TcpPeer peer;
    answerStatusQueries(peer);
    protocoladapter device;
    device.setAutoReconnect(false);
    MatrixService service(device, QStringLiteral("bench"));
    VideohubServer videohub(service);
    if (!videohub.listen(QHostAddress::LocalHost, 0) || !device.connectNet("127.0.0.1", QString::number(peer.port()))) {
        std::fprintf(stderr, "bench-videohub: could not start: %s\n", qPrintable(videohub.errorString()));
        return 1;
    }
    // The most clients first: memory freed by an earlier round would hide part of a later one's.
    for (int clients : {64, 10, 1}) {
        announceTo(service, videohub, clients);
        allGone(videohub);
    }
    routesToTheWire(service, peer, videohub.serverPort(), 1);
    allGone(videohub);
    routesToTheWire(service, peer, videohub.serverPort(), 1, true);
    allGone(videohub);
    routesToTheWire(service, peer, videohub.serverPort(), 16);
    return 0;
}
