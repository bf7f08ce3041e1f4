#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// The far end of a link under test. A thread of its own reads what arrives, records it with the
// arrival time and may answer, so the code under test can block on the link while the peer works.
class StreamPeer
{
public:
    struct Chunk
    {
        qint64 atNs; // since the peer was made
        QByteArray bytes;
    };
    // Called on the peer's thread for every chunk read; what it returns is written back at once.
    using Responder = std::function<QByteArray(const QByteArray &chunk)>;

    virtual ~StreamPeer();

    void setResponder(Responder responder);
    QByteArray received() const;
    QList<Chunk> chunks() const;
    void clear();
    // Polls until at least count bytes have arrived in total, or the time is up.
    bool waitForBytes(int count, int timeoutMs = 3000) const;
    // Writes to the connected end (does nothing when none).
    void send(const QByteArray &bytes);
    // The peer's clock now, counted as Chunk::atNs counts, so a caller can time what arrives.
    qint64 elapsedNs() const;

protected:
    StreamPeer();
    void start();
    void stop();
    // One turn of the reader loop: wait briefly for data, read it into record(). Runs on the thread.
    virtual void pollOnce() = 0;
    virtual int writeFd() const = 0;
    void record(const QByteArray &bytes, int replyFd);
    std::atomic<bool> running{false};

private:
    mutable std::mutex mutex;
    QList<Chunk> log;
    Responder responder;
    std::thread thread;
    qint64 startNs;
};
