/*
 * Serves the device over TCP to one client at a time. Each accepted socket becomes a child of this
 * object and gets its own SimLink as a child, so socketOf() finds a socket from the link by its
 * parent and a link from the socket by findChild. Every slot first checks that its sender's socket
 * is still the current client, so late signals from a replaced or dropped socket are ignored.
 */
#include "TcpLink.h"

#include "SimLink.h"

#include <QTcpServer>
#include <QTcpSocket>

TcpLink::TcpLink(SimDevice &simDevice, const SimFaults &linkFaults, QObject *parent)
    : QObject(parent)
    , device(simDevice)
    , faults(linkFaults)
{
}

QString TcpLink::endpoint(const QHostAddress &address, quint16 port)
{
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? QStringLiteral("[%1]").arg(address.toString())
        : address.toString();
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

// Returns a listening server owned by this object, or nullptr with the reason written to error
// when error is given; a server that failed to listen is deleted at once.
QTcpServer *TcpLink::openServer(const QHostAddress &address, quint16 port, QString *error)
{
    auto *newServer = new QTcpServer(this);
    // One client at a time: a connection waits in the backlog only until it is taken over.
    if (!newServer->listen(address, port)) {
        if (error)
            *error = QStringLiteral("cannot listen on %1: %2").arg(endpoint(address, port), newServer->errorString());
        delete newServer;
        return nullptr;
    }
    connect(newServer, SIGNAL(newConnection()), this, SLOT(onNewConnection()));
    return newServer;
}

bool TcpLink::listen(const QHostAddress &address, quint16 port, QString *error)
{
    QTcpServer *newServer = openServer(address, port, error);
    if (!newServer)
        return false;
    useServer(newServer, address);
    return true;
}

void TcpLink::useServer(QTcpServer *newServer, const QHostAddress &address)
{
    delete server;
    server = newServer;
    listenAddress = address;
    // serverPort() is used rather than the requested port, so a request for port 0 records the
    // port the system chose.
    listenPort = server->serverPort();
}

bool TcpLink::moveTo(const QHostAddress &address, QString *error)
{
    // The new listener is opened on the current port before anything is dropped, so a failure
    // leaves the client and the old server untouched.
    QTcpServer *newServer = openServer(address, listenPort, error);
    if (!newServer)
        return false;
    dropClient(QStringLiteral("the network card moved to ") + endpoint(address, listenPort));
    useServer(newServer, address);
    return true;
}

// A signal comes either from the socket itself or from its child SimLink; any other sender gives
// nullptr.
QTcpSocket *TcpLink::socketOf(QObject *linkOrSocket) const
{
    if (auto *socket = qobject_cast<QTcpSocket *>(linkOrSocket))
        return socket;
    return linkOrSocket ? qobject_cast<QTcpSocket *>(linkOrSocket->parent()) : nullptr;
}

void TcpLink::dropClient(const QString &why)
{
    if (!client)
        return;
    QTcpSocket *old = client;
    client = nullptr;
    emit report(QStringLiteral("[tcp] client %1 dropped: %2")
                    .arg(endpoint(old->peerAddress(), old->peerPort()), why));
    // client is cleared and the signals are cut before abort(), so a disconnected() that abort()
    // raises never reaches onDisconnected().
    old->disconnect(this);
    old->abort();
    old->deleteLater();
}

void TcpLink::onNewConnection()
{
    auto *source = qobject_cast<QTcpServer *>(sender());
    // Takes every waiting connection in turn. Each one replaces the one before, so when several
    // wait, only the last stays the client.
    while (source && source->hasPendingConnections()) {
        QTcpSocket *socket = source->nextPendingConnection();
        socket->setParent(this); // a server deletes its sockets with it, and the listener may move
        const QString peer = endpoint(socket->peerAddress(), socket->peerPort());
        dropClient(QStringLiteral("replaced by ") + peer);
        client = socket;
        auto *link = new SimLink(QStringLiteral("tcp"), device, faults, socket);
        connect(socket, SIGNAL(readyRead()), this, SLOT(onReadyRead()));
        connect(socket, SIGNAL(disconnected()), this, SLOT(onDisconnected()));
        connect(link, SIGNAL(reply(QByteArray)), this, SLOT(onReply(QByteArray)));
        connect(link, SIGNAL(report(QString)), this, SIGNAL(report(QString)));
        connect(link, SIGNAL(cardChanged()), this, SIGNAL(cardChanged()));
        connect(link, SIGNAL(dropRequested()), this, SLOT(onDropRequested()));
        emit report(QStringLiteral("[tcp] client connected from ") + peer);
    }
}

void TcpLink::onReadyRead()
{
    QTcpSocket *socket = socketOf(sender());
    if (!socket || socket != client)
        return;
    const QByteArray bytes = socket->readAll();
    if (auto *link = socket->findChild<SimLink *>())
        link->receive(bytes);
}

void TcpLink::onDisconnected()
{
    QTcpSocket *socket = socketOf(sender());
    if (!socket || socket != client)
        return;
    client = nullptr;
    // A text has no end mark: one sent right before the client closed still counts (a panel sends
    // "HWS" and closes at once), so it is ended now instead of being lost with the link.
    if (auto *link = socket->findChild<SimLink *>()) {
        link->receive(socket->readAll());
        link->endText();
    }
    emit report(QStringLiteral("[tcp] client %1 disconnected").arg(endpoint(socket->peerAddress(), socket->peerPort())));
    socket->deleteLater();
}

void TcpLink::onReply(const QByteArray &bytes)
{
    QTcpSocket *socket = socketOf(sender());
    if (socket && socket == client)
        socket->write(bytes);
}

void TcpLink::onDropRequested()
{
    QTcpSocket *socket = socketOf(sender());
    if (!socket || socket != client)
        return;
    client = nullptr;
    socket->disconnect(this);
    // Closing gracefully lets the last reply leave before the connection goes.
    socket->flush();
    connect(socket, SIGNAL(disconnected()), socket, SLOT(deleteLater()));
    socket->disconnectFromHost();
    // A socket that is already unconnected will emit no disconnected(), so it is deleted here
    // instead.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
}
