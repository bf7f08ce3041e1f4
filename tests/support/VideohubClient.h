#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

// A controller speaking the Videohub Ethernet Protocol, as its published description tells one to:
// it reads the server's blocks (a header line, items, a blank line; ACK and NAK are blocks too)
// in the order they come, and sends request blocks. Waits keep the event loop turning.
class VideohubClient
{
public:
    struct Block
    {
        QString header; // "VIDEO OUTPUT ROUTING:", "ACK", ...
        QStringList items;
        // Items of the "<port> <text>" form, by port.
        QMap<int, QString> byPort() const;
    };

    static constexpr int WaitMs = 10000;

    VideohubClient();
    ~VideohubClient();

    // from: the address it connects from (127.0.0.2 stands in for another machine); any when null.
    bool connectTo(quint16 port, const QHostAddress &address = QHostAddress(QHostAddress::LocalHost),
                   const QHostAddress &from = QHostAddress());
    bool isConnected() const;
    void disconnect();
    bool waitForDisconnected(int timeoutMs = WaitMs);
    QTcpSocket &socket() { return tcp; }

    void send(const QByteArray &bytes);
    // A request block: the header, one item a line, the blank line.
    void sendBlock(const QString &header, const QStringList &items = {});

    // The next block not taken yet, in arrival order; an empty header when none came in time or
    // the server closed the connection.
    Block next(int timeoutMs = WaitMs);
    // Skips blocks until one with this header; an empty header when none came in time.
    Block nextWith(const QString &header, int timeoutMs = WaitMs);
    // Every block up to and including END PRELUDE:, in order; empty when it did not end in time.
    QList<Block> prelude(int timeoutMs = WaitMs);
    // Blocks arrived and not taken yet (after letting the event loop take what is pending).
    QList<Block> pending();
    // Every block received so far, taken or not.
    QList<Block> received() const { return blocks; }

private:
    void readBlocks();

    QTcpSocket tcp;
    QByteArray partial;
    QStringList current;
    QList<Block> blocks;
    int taken = 0;
};
