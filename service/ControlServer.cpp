#include "ControlServer.h"

#include "ClientConnection.h"
#include "ControlSession.h"
#include "MatrixService.h"
#include "ServiceLimits.h"
#include "ServiceLog.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

ControlServer::ControlServer(MatrixService &service, QObject *parent)
    : QObject(parent), service(service), tcp(new QTcpServer(this)), local(new QLocalServer(this))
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

bool ControlServer::listenLocal(const QString &name)
{
    local->close();
    local->setSocketOptions(QLocalServer::UserAccessOption); // the user's own clients only
    if (local->listen(name))
        return true;
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(200)) {
        error = tr("local socket %1: another service listens there").arg(name);
        return false;
    }
    QLocalServer::removeServer(name); // left behind by a service that is gone
    if (local->listen(name))
        return true;
    error = tr("local socket %1: %2").arg(name, local->errorString());
    return false;
}

quint16 ControlServer::serverPort() const
{
    return tcp->serverPort();
}

QString ControlServer::localPath() const
{
    return local->fullServerName();
}

QString ControlServer::localNameFor(const QString &deviceTarget)
{
    QString dir = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = QDir::currentPath();
    QString device = deviceTarget;
    device.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return QDir(dir).filePath(QStringLiteral("matrixd-%1.sock").arg(device));
}

bool ControlServer::roomFor(const QString &peer)
{
    if (clients < ServiceLimits::MaxClients)
        return true;
    qCWarning(lcService).noquote() << "refused" << peer << "on the control port: already"
                                   << ServiceLimits::MaxClients << "clients";
    return false;
}

void ControlServer::acceptTcp()
{
    while (QTcpSocket *socket = tcp->nextPendingConnection())
        accept(socket, QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort()));
}

void ControlServer::acceptLocal()
{
    while (QLocalSocket *socket = local->nextPendingConnection())
        accept(socket, QStringLiteral("local"));
}

void ControlServer::accept(QIODevice *socket, const QString &peer)
{
    if (!roomFor(peer)) {
        socket->close(); // an aborted connection: the client sees it closed
        socket->deleteLater();
        return;
    }
    ++clients;
    auto *connection = new ClientConnection(socket, peer, this);
    connect(connection, &ClientConnection::gone, this, [this] { --clients; });
    new ControlSession(connection, service, this);
}
