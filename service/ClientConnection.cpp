#include "ClientConnection.h"

#include "ServiceLimits.h"
#include "ServiceLog.h"

#include <QAbstractSocket>
#include <QIODevice>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTimer>

ClientConnection::ClientConnection(QIODevice *socket, const QString &peerName, QObject *parent)
    : QObject(parent), socket(socket), peer(peerName)
{
    socket->setParent(this);
    // The socket's own buffer stops at the limit too, so a flood waits in the kernel, not here.
    if (auto *tcp = qobject_cast<QAbstractSocket *>(socket)) {
        tcp->setReadBufferSize(ServiceLimits::MaxUnreadInput);
        connect(tcp, &QAbstractSocket::disconnected, this, &ClientConnection::onGone);
    } else if (auto *local = qobject_cast<QLocalSocket *>(socket)) {
        local->setReadBufferSize(ServiceLimits::MaxUnreadInput);
        connect(local, &QLocalSocket::disconnected, this, &ClientConnection::onGone);
    }
    connect(socket, &QIODevice::readyRead, this, &ClientConnection::onReadyRead);
    // Bytes that came with the connection, before anyone listened.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &ClientConnection::onReadyRead, Qt::QueuedConnection);
}

ClientConnection::~ClientConnection() = default;

bool ClientConnection::isOpen() const
{
    return !closing && socket->isOpen();
}

bool ClientConnection::send(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    if (ServiceLimits::overUnsent(socket->bytesToWrite(), bytes.size())) {
        drop(QStringLiteral("it does not read what it is sent (%1 bytes unsent)").arg(socket->bytesToWrite()));
        return false;
    }
    if (socket->write(bytes) != bytes.size())
        return false;
    // Handed to the kernel at once (as much as it takes): answers to one read's many requests
    // would otherwise pile up here until the event loop turns, and a client that reads them would
    // look like one that does not.
    if (auto *tcp = qobject_cast<QAbstractSocket *>(socket))
        tcp->flush();
    else if (auto *local = qobject_cast<QLocalSocket *>(socket))
        local->flush();
    return true;
}

void ClientConnection::drop(const QString &why)
{
    if (closing)
        return;
    qCWarning(lcService).noquote() << "dropped" << peer << "because" << why;
    cutOff();
}

void ClientConnection::cutOff()
{
    if (auto *tcp = qobject_cast<QAbstractSocket *>(socket))
        tcp->abort();
    else if (auto *local = qobject_cast<QLocalSocket *>(socket))
        local->abort();
    else
        socket->close();
    onGone();
}

// Closed in order, so that the answer just sent (why) reaches the client; one that does not take
// it in time is cut off.
void ClientConnection::finish(const QString &why)
{
    if (closing)
        return;
    qCWarning(lcService).noquote() << "closed" << peer << "because" << why;
    closing = true;
    partial.clear();
    QTimer::singleShot(ServiceLimits::DrainMs, this, &ClientConnection::cutOff);
    if (auto *tcp = qobject_cast<QAbstractSocket *>(socket))
        tcp->disconnectFromHost();
    else if (auto *local = qobject_cast<QLocalSocket *>(socket))
        local->disconnectFromServer();
    else
        onGone();
}

void ClientConnection::onReadyRead()
{
    while (!closing && socket->bytesAvailable() > 0) {
        partial += socket->read(ServiceLimits::MaxUnreadInput - partial.size());
        if (!handOnLines())
            return;
    }
}

bool ClientConnection::handOnLines()
{
    int start = 0;
    for (int end = partial.indexOf('\n'); end >= 0 && !closing; end = partial.indexOf('\n', start)) {
        QByteArray line = partial.mid(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > ServiceLimits::MaxLineLength)
            return refuseLongLine();
        if (firstLine && isHttpRequestLine(line))
            return refuseHttp();
        firstLine = false;
        emit lineReceived(line);
    }
    partial.remove(0, start);
    if (partial.size() > ServiceLimits::MaxLineLength)
        return refuseLongLine();
    return !closing;
}

// "POST / HTTP/1.1": a browser's request, which any web page can make to a loopback port. Its body
// lines must never be read as commands.
bool ClientConnection::isHttpRequestLine(const QByteArray &line)
{
    static const QRegularExpression requestLine(QStringLiteral("^[A-Z]+ \\S+ HTTP/\\d(\\.\\d)?$"));
    return requestLine.match(QString::fromLatin1(line)).hasMatch();
}

// Answered in HTTP, so that whoever tried it with a browser or curl reads why, then closed in
// order (the answer is small enough for the kernel's buffer); nothing more of it is read.
bool ClientConnection::refuseHttp()
{
    partial.clear();
    closing = true;
    qCWarning(lcService).noquote() << "refused" << peer << "because it sent an HTTP request (a web page may have sent it)";
    socket->write("HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n"
                  "This port does not speak HTTP.\n");
    if (auto *tcp = qobject_cast<QAbstractSocket *>(socket))
        tcp->disconnectFromHost();
    else if (auto *local = qobject_cast<QLocalSocket *>(socket))
        local->disconnectFromServer();
    return false;
}

bool ClientConnection::refuseLongLine()
{
    partial.clear();
    drop(QStringLiteral("it sent a line longer than %1 bytes").arg(ServiceLimits::MaxLineLength));
    return false;
}

void ClientConnection::onGone()
{
    if (goneSignalled)
        return;
    goneSignalled = true;
    closing = true;
    qCDebug(lcService).noquote() << peer << "went away";
    emit gone();
    deleteLater();
}
