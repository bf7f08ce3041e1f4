#pragma once

#include "ServiceLimits.h"
#include "WebAccess.h"

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QObject>
#include <QString>

class HttpConnection;
class MatrixService;
class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

// The web port: the remote page at "/", the JSON API over HTTP at "/api/…" and over a WebSocket
// at "/ws", all speaking the control protocol's messages. At most ServiceLimits::MaxClients
// connections at a time, HTTP and WebSocket together; when full, a new one takes the place of the
// oldest HTTP connection the device is not working for. A silent WebSocket is pinged, and dropped
// when its pong does not come.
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
    // For the clients that connect from now on.
    void setSilence(const ServiceLimits::Silence &limits) { silence = limits; }

private:
    void acceptTcp();
    void upgrade(QTcpSocket *socket, const Caller &caller);
    void acceptWebSocket();
    Caller callerOf(const QWebSocket *socket);
    static QString peerOf(const QHostAddress &address, quint16 port);
    void serveWebSocket(QWebSocket *socket, const Caller &caller);
    void watchSilence(QWebSocket *socket, const QString &peer);
    void count(QObject *client);
    // Whether a newcomer finds a place, an idle HTTP connection closed to make it; the refusal is logged.
    bool roomFor(const QString &newcomer);
    HttpConnection *oldestIdleHttp() const;

    MatrixService &service;
    WebAccess access;
    QTcpServer *tcp;
    QWebSocketServer *webSockets;
    // Handshakes handed to the WebSocket server, and who sent them.
    struct Upgrade
    {
        QPointer<QTcpSocket> socket;
        QString peer;
        Caller caller;
    };
    QList<Upgrade> upgrading;
    QString error;
    int clients = 0;
    QList<HttpConnection *> httpClients; // oldest first
    ServiceLimits::Silence silence;
};
