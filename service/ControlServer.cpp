#include "ControlServer.h"

#include "AccessGate.h"
#include "ClientConnection.h"
#include "ClientRoster.h"
#include "ControlSession.h"
#include "MatrixService.h"
#include "ServiceLimits.h"
#include "ServiceLog.h"
#include "WebAccess.h"
#include "protocol/DeviceIdentity.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

ControlServer::ControlServer(MatrixService &service, QObject *parent)
    : QObject(parent), service(service), tcp(new QTcpServer(this)), local(new QLocalServer(this)),
      tcpClients(new ClientRoster(tr("control port"), this)), localClients(new ClientRoster(tr("local socket"), this))
{
    connect(tcp, &QTcpServer::newConnection, this, &ControlServer::acceptTcp);
    connect(local, &QLocalServer::newConnection, this, &ControlServer::acceptLocal);
}

ControlServer::~ControlServer()
{
    local->close(); // removes the socket file
}

bool ControlServer::listen(const QHostAddress &address, quint16 port)
{
    if (tcp->listen(address, port))
        return true;
    error = tr("control port %1:%2: %3").arg(address.toString()).arg(port).arg(tcp->errorString());
    return false;
}

bool ControlServer::portInUse() const
{
    return tcp->serverError() == QAbstractSocket::AddressInUseError;
}

// Asked first: with access options set, listen() renames its socket over an existing one, so it
// would take the name from a service that is still there.
bool ControlServer::listenLocal(const QString &name)
{
    local->close();
    if (isServed(name)) {
        error = tr("local socket %1: another service listens there").arg(name);
        return false;
    }
    QLocalServer::removeServer(name); // left behind by a service that is gone
    local->setSocketOptions(QLocalServer::UserAccessOption); // the user's own clients only
    if (local->listen(name))
        return true;
    error = tr("local socket %1: %2").arg(name, local->errorString());
    return false;
}

bool ControlServer::isServed(const QString &name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    return probe.waitForConnected(ProbeWaitMs);
}

quint16 ControlServer::serverPort() const
{
    return tcp->serverPort();
}

QString ControlServer::localPath() const
{
    return local->fullServerName();
}

namespace {

QDir socketFolder()
{
    const QString dir = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    return dir.isEmpty() || !QDir(dir).exists() ? QDir::current() : QDir(dir);
}

} // namespace

QString ControlServer::localNameFor(const QString &deviceTarget)
{
    // One device has one socket, whatever name each service was given for it.
    QString device = DeviceIdentity::of(deviceTarget);
    device.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return socketFolder().filePath(QStringLiteral("matrixd-%1.sock").arg(device));
}

QStringList ControlServer::servedNames()
{
    const QDir dir = socketFolder();
    QStringList served;
    for (const QString &name : dir.entryList({QStringLiteral("matrixd-*.sock")}, QDir::System | QDir::Files))
        if (isServed(dir.filePath(name)))
            served << dir.filePath(name);
    return served;
}

// Any line answers the ping: a client needs not understand it to show it is there.
void ControlServer::admit(QIODevice *socket, const QString &peer, const Caller &caller, ClientRoster &roster)
{
    auto *connection = new ClientConnection(socket, peer, this);
    connection->watchSilence(silence.controlMs, silence.controlAnswerMs, QByteArrayLiteral("{\"class\":\"ping\"}\n"));
    roster.add(connection);
    new ControlSession(connection, caller, service, this); // marks a client that needs no token proven
}

void ControlServer::acceptTcp()
{
    while (QTcpSocket *socket = tcp->nextPendingConnection()) {
        const QString peer = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
        // Off loopback a client proves who it is before anything else.
        const Caller caller = AccessGate::isLocal(socket->localAddress()) ? AccessGate::localCaller(socket->peerAddress())
                                                                          : Caller{socket->peerAddress(), {}, {}};
        if (tcpClients->makeRoom(peer)) {
            admit(socket, peer, caller, *tcpClients);
            continue;
        }
        socket->abort();
        socket->deleteLater();
    }
}

void ControlServer::acceptLocal()
{
    while (QLocalSocket *socket = local->nextPendingConnection()) {
        const QString peer = QStringLiteral("local");
        if (localClients->makeRoom(peer)) {
            admit(socket, peer, AccessGate::localCaller(QHostAddress()), *localClients);
            continue;
        }
        socket->abort();
        socket->deleteLater();
    }
}
