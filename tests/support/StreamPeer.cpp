/*
 * Base of the test peers: a reader thread calls the subclass's pollOnce() until stopped, and
 * record() logs each chunk with its time since construction under a mutex, then writes the
 * responder's reply. Subclasses call start() once their descriptors are open and stop() in their
 * destructor before closing them, since the thread reads those descriptors.
 */
#include "StreamPeer.h"

#include <QThread>

#include <chrono>
#include <unistd.h>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    // A failed or zero-byte write ends the loop and the rest of the bytes are dropped; a negative
    // descriptor writes nothing.
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

StreamPeer::StreamPeer() : startNs(nowNs()) {}

StreamPeer::~StreamPeer() = default;

void StreamPeer::start()
{
    running = true;
    thread = std::thread([this] {
        while (running)
            pollOnce();
    });
}

void StreamPeer::stop()
{
    running = false;
    if (thread.joinable())
        thread.join();
}

void StreamPeer::setResponder(Responder r)
{
    std::lock_guard<std::mutex> lock(mutex);
    responder = std::move(r);
}

void StreamPeer::record(const QByteArray &bytes, int replyFd)
{
    Responder r;
    {
        std::lock_guard<std::mutex> lock(mutex);
        log.append({nowNs() - startNs, bytes});
        // The responder is copied under the lock and called outside it, so a slow responder does
        // not hold up received() or setResponder().
        r = responder;
    }
    if (r)
        writeAll(replyFd, r(bytes));
}

QByteArray StreamPeer::received() const
{
    std::lock_guard<std::mutex> lock(mutex);
    QByteArray all;
    for (const Chunk &c : log)
        all += c.bytes;
    return all;
}

QList<StreamPeer::Chunk> StreamPeer::chunks() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return log;
}

void StreamPeer::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    log.clear();
}

bool StreamPeer::waitForBytes(int count, int timeoutMs) const
{
    const qint64 deadline = nowNs() + qint64(timeoutMs) * 1000000;
    while (received().size() < count) {
        if (nowNs() > deadline)
            return false;
        QThread::msleep(2);
    }
    return true;
}

qint64 StreamPeer::elapsedNs() const
{
    return nowNs() - startNs;
}

void StreamPeer::send(const QByteArray &bytes)
{
    writeAll(writeFd(), bytes);
}
