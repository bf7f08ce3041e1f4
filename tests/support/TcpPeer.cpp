/*
 * Listens on a loopback port the system picks and keeps at most one accepted client in an atomic
 * that both the reader thread and the test thread swap out; whichever exchanges a descriptor for
 * -1 first is the one that closes it.
 */
#include "TcpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int bindLoopback(quint16 &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets bind pick a free port; getsockname then reads back which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

TcpPeer::TcpPeer()
{
    listener = bindLoopback(listenPort);
    // When binding or listening fails the reader thread is never started.
    if (listener >= 0 && ::listen(listener, 4) == 0)
        start();
}

TcpPeer::~TcpPeer()
{
    stop();
    dropClient();
    if (listener >= 0)
        ::close(listener);
}

quint16 TcpPeer::closedPort()
{
    quint16 port = 0;
    const int fd = bindLoopback(port);
    if (fd >= 0)
        ::close(fd); // bound but never listening: connections are refused
    return port;
}

void TcpPeer::resetClient()
{
    const int fd = client.exchange(-1);
    if (fd < 0)
        return;
    linger abortive{1, 0}; // closing with a zero linger time sends a reset
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    ::close(fd);
}

void TcpPeer::dropClient()
{
    const int fd = client.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void TcpPeer::pollOnce()
{
    pollfd fds[2] = {{listener, POLLIN, 0}, {client, POLLIN, 0}};
    const int count = client >= 0 ? 2 : 1;
    if (::poll(fds, count, 20) <= 0)
        return;
    // An incoming connection is handled alone in this turn; the new client takes the slot and the
    // old one is closed.
    if (fds[0].revents & POLLIN) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd >= 0) {
            ++accepted;
            const int old = client.exchange(fd);
            if (old >= 0)
                ::close(old);
        }
        return;
    }
    if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        char buffer[4096];
        // A read of 0 or an error drops the client, but only if the slot still holds this
        // descriptor, so a client accepted in the meantime is not dropped.
        const ssize_t n = ::read(fds[1].fd, buffer, sizeof buffer);
        if (n > 0)
            record(QByteArray(buffer, static_cast<int>(n)), fds[1].fd);
        else if (client == fds[1].fd)
            dropClient();
    }
}
