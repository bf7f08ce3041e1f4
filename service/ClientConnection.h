#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QIODevice;

// One client of a listener, over a TCP or local socket: hands on whole lines (LF or CRLF, the
// line end taken off) and writes text, within ServiceLimits. A client that sends a line longer
// than the limit, or lets its unsent output pass the limit (it does not read), or whose first line
// is an HTTP request, is dropped and the drop logged. The connection deletes itself (and its socket) once the socket is gone.
class ClientConnection : public QObject
{
    Q_OBJECT

public:
    ClientConnection(QIODevice *socket, const QString &peerName, QObject *parent = nullptr);
    ~ClientConnection() override;

    QString peerName() const { return peer; }
    // False when the client is gone or was dropped for not reading.
    bool send(const QByteArray &bytes);
    void drop(const QString &why);
    // Closes once what was sent went out (the last answer says why); why goes to the log.
    void finish(const QString &why);
    bool isOpen() const;
    // A client is proven once it showed who it is (or needs not, on loopback); a full listener
    // makes room by closing the oldest unproven one.
    void markProven() { proven = true; }
    bool isProven() const { return proven; }

signals:
    void lineReceived(QByteArray line);
    void gone();

private:
    void onReadyRead();
    // Hands on every whole line read so far; false once the client was dropped.
    bool handOnLines();
    static bool isHttpRequestLine(const QByteArray &line);
    bool refuseHttp();
    bool refuseLongLine();
    void cutOff();
    void onGone();

    QIODevice *socket;
    QString peer;
    QByteArray partial;
    bool firstLine = true;
    bool closing = false;
    bool goneSignalled = false;
    bool proven = false;
};
