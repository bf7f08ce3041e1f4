#pragma once

#include "WebAccess.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>

class MatrixService;
class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

// The web port: the remote page at "/", the JSON API over HTTP at "/api/…" and over a WebSocket
// at "/ws", all speaking the control protocol's messages. At most ServiceLimits::MaxClients
// connections at a time, HTTP and WebSocket together.
class WebServer : public QObject
{
    Q_OBJECT

public:
    // Off loopback, clients show a token the service's AccessGate knows.
    explicit WebServer(MatrixService &service, QObject *parent = nullptr);
    ~WebServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    QString errorString() const { return error; }
    // The last listen() failed because another program holds the port.
    bool portInUse() const;
    quint16 serverPort() const;
    int clientCount() const { return clients; }

private:
    void acceptTcp();
    void upgrade(QTcpSocket *socket, const Caller &caller);
    void acceptWebSocket();
    Caller callerOf(const QWebSocket *socket) const;
    void serveWebSocket(QWebSocket *socket, const Caller &caller);
    void count(QObject *client);

    MatrixService &service;
    WebAccess access;
    QTcpServer *tcp;
    QWebSocketServer *webSockets;
    QHash<QTcpSocket *, Caller> upgrading; // handshakes handed to the WebSocket server, and who sent them
    QString error;
    int clients = 0;
};
