#pragma once

#include "Caller.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

class ControlSession;
class MatrixService;
class QTcpSocket;
class QTimer;
class WebAccess;

// One TCP client of the web port: reads HTTP requests (parsed by Boost.Beast), serves the page
// and the JSON API, and hands a WebSocket upgrade at /ws on, unread, once access is granted.
// Requests on one connection are answered in order; a request waits while the device works on
// the one before, and none is taken while the client leaves more than ServiceLimits::MaxUnsentOutput
// of answers unread; one that takes none of them for a while is dropped, and so is one whose
// request header does not come whole in time. The connection deletes itself (and its socket) once
// the client is gone.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    HttpConnection(QTcpSocket *socket, const WebAccess &access, MatrixService &service, int headerLimitMs,
                   QObject *parent = nullptr);
    ~HttpConnection() override;

    QString peerName() const { return peer; }
    // The device works on one of its requests: the connection must stay until it is answered.
    bool inProgress() const { return waiting; }

signals:
    // The socket is no longer this connection's: its WebSocket handshake is still unread.
    // caller: who showed a token for it.
    void webSocketRequested(QTcpSocket *socket, const Caller &caller);

private:
    struct Request;
    struct Reading;
    struct Response
    {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        QByteArray setCookie; // a Set-Cookie header, when not empty
    };

    void onReadyRead();
    void onBytesWritten();
    // Takes what has arrived into the request being read; true once it is whole. A WebSocket
    // handshake is left unread (request.unread tells its length).
    bool parse(Request &request);
    void take(const Reading &done, Request &request) const;
    bool outputFull() const;
    void serve(const Request &request);
    void serveFile(const QString &path);
    void serveResource(const QString &resource);
    void servePairing(const Request &request);
    void serveCommand(const QString &command, const QByteArray &body);
    void answerCommand(const QJsonObject &answer);
    void respond(const Response &response);
    void respondJson(int status, const QJsonObject &message);
    void refuse(int status, const QString &error);
    void handOver();
    void close();
    void onHeaderLate();

    QTcpSocket *socket;
    const WebAccess &access;
    MatrixService &service;
    QTimer *idle;
    QTimer *headerDeadline; // from the request's first byte (or the connection's start) to its header's end
    QString peer;
    Caller caller; // who the last request said it is
    std::unique_ptr<Reading> reading; // the request being read, across reads
    ControlSession *pending = nullptr; // the session of the command waiting for its answer
    bool waiting = false;   // a command's answer is not in yet
    bool keepAlive = true;
    bool paused = false;    // no request is taken until the client reads some of its answers
    bool draining = false;  // a request refused half-read: what still comes is dropped until the close
};
