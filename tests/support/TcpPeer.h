#pragma once

#include "StreamPeer.h"

#include <QtGlobal>

// A TCP server on 127.0.0.1 (ephemeral port) that takes one client at a time; a new client
// replaces the previous one.
class TcpPeer : public StreamPeer
{
public:
    TcpPeer();
    ~TcpPeer() override;

    quint16 port() const { return listenPort; }
    bool hasClient() const { return client >= 0; }
    // Connections accepted so far, to tell one link from several and a link from none.
    int acceptedCount() const { return accepted; }
    // Closes the current client's connection from the peer's side.
    void dropClient();
    // Resets the current client's connection (RST instead of an orderly close).
    void resetClient();

    // A loopback port on which nothing listens.
    static quint16 closedPort();

protected:
    void pollOnce() override;
    int writeFd() const override { return client; }

private:
    int listener = -1;
    std::atomic<int> client{-1};
    std::atomic<int> accepted{0};
    quint16 listenPort = 0;
};
