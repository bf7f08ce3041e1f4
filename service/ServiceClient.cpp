/*
 * Talks to the service as a blocking client: it opens a local or TCP socket, then reads
 * newline-ended JSON objects into a buffer and hands them out one at a time. call() stamps each
 * request with a rising id and reads on until the answer with that id arrives. Anything else that
 * arrives first goes out through the message() signal. Every failure leaves an empty object and a
 * reason in errorString().
 */
#include "ServiceClient.h"

#include "protocol/LocalWait.h"

#include <QJsonDocument>
#include <QLocalSocket>
#include <QTcpSocket>

ServiceClient::ServiceClient(QObject *parent) : QObject(parent) {}

bool ServiceClient::openLocal(const QString &name)
{
    auto *local = new QLocalSocket(this);
    local->connectToServer(name);
    // Blocks for up to ConnectWaitMs. The socket is kept even when the connection fails, so its
    // error string can be read.
    return opened(local, local->waitForConnected(ConnectWaitMs));
}

bool ServiceClient::openTcp(const QString &host, quint16 port)
{
    auto *tcp = new QTcpSocket(this);
    tcp->connectToHost(host, port);
    return opened(tcp, tcp->waitForConnected(ConnectWaitMs));
}

bool ServiceClient::opened(QIODevice *device, bool connected)
{
    // An earlier connection is released later rather than deleted at once, since a caller may
    // still be inside one of its signals.
    if (socket)
        socket->deleteLater();
    socket = device;
    // Bytes buffered from the old connection must not be read as the start of a message on the new
    // one.
    partial.clear();
    if (!connected)
        error = device->errorString();
    return connected;
}

bool ServiceClient::readState(QJsonObject &state)
{
    state = nextMessage(ConnectWaitMs);
    if (state.value(QStringLiteral("class")).toString() == QLatin1String("state"))
        return true;
    // An empty error means a message did arrive but its class was not "state"; a timeout or a lost
    // link has already set its own reason.
    if (error.isEmpty())
        error = tr("the service sent no state: is it a matrix service of this version?");
    return false;
}

QJsonObject ServiceClient::call(QJsonObject request, int waitMs)
{
    // Ids start at 1 and rise with every call on this object.
    const int id = ++lastId;
    request.insert(QStringLiteral("id"), id);
    // Compact JSON has no line breaks inside it, so the trailing newline is the only message
    // boundary the service sees.
    if (!isConnected() || socket->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n') < 0) {
        error = tr("the service went away");
        return QJsonObject();
    }
    for (;;) {
        const QJsonObject m = nextMessage(waitMs);
        if (m.isEmpty())
            return m;
        // Only an answer carrying this id ends the wait. Announcements, and answers to other ids,
        // go out through message() and the loop reads on.
        if (m.value(QStringLiteral("class")).toString() == QLatin1String("answer") && m.value(QStringLiteral("id")).toInt() == id)
            return m;
        emit message(m);
    }
}

QJsonObject ServiceClient::nextMessage(int waitMs)
{
    error.clear();
    for (;;) {
        // A whole line already in the buffer is returned before the socket is read again, so one
        // read holding several messages gives them out one per call.
        const int end = partial.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = partial.left(end);
            partial.remove(0, end + 1);
            const QJsonDocument document = QJsonDocument::fromJson(line);
            // A line that is not a JSON object is dropped with an error, but the lines after it
            // stay in the buffer.
            if (document.isObject())
                return document.object();
            error = tr("the service sent something that is not a message of its protocol");
            return QJsonObject();
        }
        if (socket && socket->bytesAvailable() > 0) {
            partial += socket->readAll();
            // The limit is checked after the new bytes are appended, so the buffer may go past it
            // by one read before it is cleared.
            if (partial.size() > MaxMessageBytes) {
                error = tr("the service sent a message longer than %1 MiB").arg(MaxMessageBytes / (1024 * 1024));
                partial.clear();
                return QJsonObject();
            }
            continue;
        }
        if (!socket || !isConnected()) {
            error = tr("the service went away");
            return QJsonObject();
        }
        // Each pass waits afresh for up to waitMs. A message that arrives in pieces can therefore
        // take longer than waitMs in all.
        LocalWait wait(waitMs);
        const auto more = connect(socket, &QIODevice::readyRead, &wait, &LocalWait::finish);
        const auto gone = connect(socket, &QIODevice::aboutToClose, &wait, &LocalWait::finish);
        const bool tcp = qobject_cast<QTcpSocket *>(socket);
        const auto cut = tcp ? connect(static_cast<QTcpSocket *>(socket), &QTcpSocket::disconnected, &wait, &LocalWait::finish)
                             : connect(static_cast<QLocalSocket *>(socket), &QLocalSocket::disconnected, &wait, &LocalWait::finish);
        const LocalWait::End ended = wait.exec();
        // The connections are removed so that a later wait is not ended by this one's signals.
        disconnect(more);
        disconnect(gone);
        disconnect(cut);
        if (ended == LocalWait::End::TimedOut) {
            error = tr("the service did not answer in time");
            return QJsonObject();
        }
    }
}

bool ServiceClient::isConnected() const
{
    if (auto *tcp = qobject_cast<QTcpSocket *>(socket))
        return tcp->state() == QAbstractSocket::ConnectedState;
    if (auto *local = qobject_cast<QLocalSocket *>(socket))
        return local->state() == QLocalSocket::ConnectedState;
    // A device that is neither a TCP nor a local socket, or no device at all, counts as not
    // connected.
    return false;
}
