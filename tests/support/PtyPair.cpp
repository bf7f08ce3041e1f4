/*
 * Opens a pseudo-terminal master, keeps its slave open in raw mode and runs the StreamPeer reader
 * thread on the master; the destructor stops that thread before closing either descriptor.
 */
#include "PtyPair.h"

#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return;
    // On failure master is -1, so isValid() is false and no reader thread is started.
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        ::close(master);
        master = -1;
        return;
    }
    slave = QString::fromLocal8Bit(::ptsname(master));
    slaveKeeper = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (slaveKeeper >= 0) {
        termios raw{};
        ::tcgetattr(slaveKeeper, &raw);
        ::cfmakeraw(&raw); // no echo, no line editing, no CR/LF translation
        ::tcsetattr(slaveKeeper, TCSANOW, &raw);
    }
    start();
}

PtyPair::~PtyPair()
{
    stop();
    if (slaveKeeper >= 0)
        ::close(slaveKeeper);
    if (master >= 0)
        ::close(master);
}

void PtyPair::pollOnce()
{
    pollfd p{master, POLLIN, 0};
    // A hung-up line makes poll return at once, so the short sleep keeps the reader loop from
    // spinning.
    if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) {
        if (p.revents & (POLLHUP | POLLERR))
            QThread::msleep(5);
        return;
    }
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0)
        record(QByteArray(buffer, static_cast<int>(n)), master);
}
