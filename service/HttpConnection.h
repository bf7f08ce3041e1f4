#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class ControlSession;
class MatrixService;
class QTcpSocket;
class QTimer;
class WebAccess;

// One TCP client of the web port: reads HTTP requests (parsed by Boost.Beast), serves the page
// and the JSON API, and hands a WebSocket upgrade at /ws on, unread, once access is granted.
// Requests on one connection are answered in order; a request waits while the device works on
// the one before. The connection deletes itself (and its socket) once the client is gone.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    HttpConnection(QTcpSocket *socket, const WebAccess &access, MatrixService &service, QObject *parent = nullptr);

signals:
    // The socket is no longer this connection's: its WebSocket handshake is still unread.
    void webSocketRequested(QTcpSocket *socket);

private:
    struct Request;
    struct Response
    {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
    };

    void onReadyRead();
    // Parses what has arrived; true once a request is whole (consumed tells its length).
    bool parse(Request &request, qint64 &consumed);
    void serve(const Request &request);
    void serveFile(const QString &path);
    void serveCommand(const QString &command, const QByteArray &body);
    void answerCommand(const QJsonObject &answer);
    void respond(const Response &response);
    void respondJson(int status, const QJsonObject &message);
    void refuse(int status, const QString &error);
    void handOver();
    void close();

    QTcpSocket *socket;
    const WebAccess &access;
    MatrixService &service;
    QTimer *idle;
    QString peer;
    ControlSession *pending = nullptr; // the session of the command waiting for its answer
    bool waiting = false;   // a command's answer is not in yet
    bool keepAlive = true;
    bool draining = false;  // a request refused half-read: what still comes is dropped until the close
};
