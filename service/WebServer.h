#pragma once

#include "WebAccess.h"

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
    WebServer(MatrixService &service, const QByteArray &token, QObject *parent = nullptr);
    ~WebServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    QString errorString() const { return error; }
    // The last listen() failed because another program holds the port.
    bool portInUse() const;
    quint16 serverPort() const;
    int clientCount() const { return clients; }

private:
    void acceptTcp();
    void upgrade(QTcpSocket *socket);
    void acceptWebSocket();
    void serveWebSocket(QWebSocket *socket);
    void count(QObject *client);

    MatrixService &service;
    WebAccess access;
    QTcpServer *tcp;
    QWebSocketServer *webSockets;
    QString error;
    int clients = 0;
};
