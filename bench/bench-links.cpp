// Figures of the adapter's links under faults: the processor time the process spends in the 5 s
// after the serial device vanished (the simulator killed behind its pseudo-terminal), and the
// process's resident memory after a flood of unasked bytes over TCP and over a pseudo-terminal.
// Prints figures; passes or fails nothing.
#include "PtyPair.h"
#include "ScratchDir.h"
#include "SimProcess.h"
#include "TcpPeer.h"
#include "protocol/protocoladapter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int IdleMs = 5000;
// Two hundred MiB in 64 KiB chunks is exactly 3200 sends, so the sender loop writes FloodBytes and
// no more.
constexpr qint64 FloodBytes = 200LL * 1024 * 1024;
constexpr int FloodChunk = 64 * 1024;

protocoladapter &adapter()
{
    return protocoladapter::getInstance();
}

// Sums user and system time of the whole process, all threads included, in milliseconds; for
// example, 1 s user plus 500000 µs system gives 1500.0.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

double residentMiB()
{
    long pages = 0;
    // The second field of statm is the resident page count; if the file cannot be opened or read,
    // the figure is 0.
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        long size = 0;
        if (std::fscanf(f, "%ld %ld", &size, &pages) != 2)
            pages = 0;
        std::fclose(f);
    }
    // For example, 2560 pages of 4096 bytes give 10.0 MiB.
    return pages * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void runFor(int ms)
{
    // A nested loop, so the adapter's timers and socket events keep running while the bench waits.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Turns the event loop until the condition holds or the time is up.
template <typename Done>
bool runUntil(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        runFor(10);
    return done();
}

void vanishedSerialDevice(const ScratchDir &dir)
{
    const QString path = dir.filePath("tty-bench");
    SimProcess sim({"--port", "0", "--pty", path});
    if (!sim.waitForListening() || !adapter().openSerial(path, "9600")) {
        std::printf("vanished serial device: could not set up\n");
        return;
    }
    sim.kill();
    // Waits at most 10 s for the adapter to see the loss; the idle figure is taken either way, and
    // the line says whether the loss was seen.
    const bool lost = runUntil([] { return !adapter().isSerialConnected(); }, 10000);
    // Read only after the loss, so the figure leaves out the time spent noticing it.
    const double before = cpuMs();
    runFor(IdleMs);
    std::printf("processor time in the %d s after the serial device vanished: %.1f ms (loss %s)\n", IdleMs / 1000,
                cpuMs() - before, lost ? "noticed" : "NOT noticed");
    adapter().closeSerial();
}

void flood(const char *name, StreamPeer &peer)
{
    qint64 received = 0;
    // The lambda holds a reference to a local variable, so the connection is kept and cut before
    // this function returns.
    const auto counter = QObject::connect(&adapter(), &protocoladapter::dataReceived,
                                          [&received](const QByteArray &b) { received += b.size(); });
    const double before = residentMiB();
    // The writes go on their own thread, so the main thread can keep turning the event loop that
    // reads them.
    std::thread sender([&peer] {
        const QByteArray chunk(FloodChunk, '\x55');
        for (qint64 sent = 0; sent < FloodBytes; sent += chunk.size())
            peer.send(chunk);
    });
    // If bytes are lost, the count never reaches FloodBytes, and the wait ends after 600 s.
    runUntil([&received] { return received >= FloodBytes; }, 600000);
    sender.join();
    std::printf("resident memory after a %lld MiB flood over %s: %.1f MiB (%.1f MiB before; %lld MiB received)\n",
                FloodBytes >> 20, name, residentMiB(), before, received >> 20);
    QObject::disconnect(counter);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ScratchDir dir;
    adapter().setAutoReconnect(false);
    vanishedSerialDevice(dir);

    TcpPeer peer;
    // If the connection fails, or the peer sees no client within 5 s, the flood is skipped, but
    // the link is still closed.
    if (adapter().connectNet("127.0.0.1", QString::number(peer.port())) && runUntil([&peer] { return peer.hasClient(); }, 5000))
        flood("TCP", peer);
    adapter().disconnectNet();

    PtyPair pty;
    if (adapter().openSerial(pty.slaveName(), "115200"))
        flood("a pseudo-terminal", pty);
    adapter().closeSerial();
    return 0;
}
