/*
 * Listens for Videohub clients, admits each through the roster, and wraps its socket in a
 * ClientConnection and a VideohubSession, keeping the open sessions in a list. It follows
 * MatrixState's signals and turns each change into a block for every session. Routes are first
 * compared with announcedRoutes, so only real changes go out. Locks are sent per session, since
 * each session sees them differently. While the device is down only the device block is sent, and
 * when it returns each session gets the whole state again.
 */
#include "VideohubServer.h"

#include "ClientConnection.h"
#include "MatrixService.h"
#include "ServiceLimits.h"
#include "ServiceLog.h"
#include "VideohubBlocks.h"
#include "VideohubSession.h"

#include <QTcpSocket>

namespace {

QString endpointName(const QTcpSocket *socket)
{
    const QHostAddress address = socket->peerAddress();
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
        : address.toString();
    return host + QLatin1Char(':') + QString::number(socket->peerPort());
}

} // namespace

VideohubServer::VideohubServer(MatrixService &service, QObject *parent)
    : QObject(parent), service(service), roster(QStringLiteral("Videohub listener"))
{
    MatrixState &state = service.state();
    // Starts from the state as it is now, so later link and route changes are compared against
    // what existed when the listener was made.
    deviceWasUp = state.deviceUp();
    announcedRoutes = state.routes();
    connect(&server, &QTcpServer::newConnection, this, &VideohubServer::onNewConnection);
    connect(&state, &MatrixState::routesChanged, this, &VideohubServer::announceRoutes);
    connect(&state, &MatrixState::inputNameChanged, this, &VideohubServer::announceInputName);
    connect(&state, &MatrixState::outputNameChanged, this, &VideohubServer::announceOutputName);
    connect(&state, &MatrixState::lockChanged, this, &VideohubServer::announceLock);
    connect(&state, &MatrixState::linkChanged, this, &VideohubServer::onLinkChanged);
}

VideohubServer::~VideohubServer()
{
    close();
}

bool VideohubServer::listen(const QHostAddress &address, quint16 port)
{
    return server.listen(address, port);
}

void VideohubServer::close()
{
    server.close();
    // The list is emptied before anything is deleted, so it never holds a session that is being
    // destroyed.
    const QList<VideohubSession *> open = sessions;
    sessions.clear();
    qDeleteAll(open);
}

void VideohubServer::onNewConnection()
{
    // Takes every pending connection, since one signal can stand for several.
    while (QTcpSocket *socket = server.nextPendingConnection())
        accept(socket);
}

void VideohubServer::accept(QTcpSocket *socket)
{
    const QString peer = endpointName(socket);
    // With no room, the socket is aborted and freed, and no session is made.
    if (!roster.makeRoom(peer)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    const QString name = QStringLiteral("videohub ") + peer;
    auto *connection = new ClientConnection(socket, name, this);
    // Uses the silence limit as it stands now, so setSilence() changes only clients that connect
    // later.
    connection->watchSilence(silence.videohubMs);
    roster.add(connection);
    auto *session = new VideohubSession(connection, service.newSession(), service, this);
    // A client outside the allowlist still connects, but only allowed clients are marked proven;
    // the others are made watch-only.
    if (mayChange(socket, name))
        connection->markProven();
    else
        session->watchOnly();
    connect(session, &VideohubSession::closed, this, &VideohubServer::onSessionClosed);
    sessions.append(session);
    qCInfo(lcService).noquote() << session->name() << "connected";
    // The prelude goes out after the session is listed, so it also gets any change announced from
    // then on.
    session->sendPrelude();
}

bool VideohubServer::mayChange(const QTcpSocket *socket, const QString &name) const
{
    if (allow.allows(socket->peerAddress()))
        return true;
    qCWarning(lcService).noquote()
        << QStringLiteral("%1 may watch but not change the matrix: its address is not in the Videohub allowlist (%2); "
                          "matrixd --allow CIDR[,CIDR...] or the panel's remoteAllow setting names the networks that may")
               .arg(name, allow.text());
    return false;
}

void VideohubServer::onSessionClosed(VideohubSession *session)
{
    qCInfo(lcService).noquote() << session->name() << "disconnected";
    sessions.removeOne(session);
    // Deleted later, because the signal comes from the session itself.
    session->deleteLater();
}

void VideohubServer::announceRoutes(const QList<int> &outputs)
{
    // The state also announces a route read back unchanged (assumed became reported): the
    // protocol tells only what changed.
    const QMap<int, int> routes = service.state().routes();
    QList<int> changed;
    for (int output : outputs) {
        // If output 3 was announced on input 5 and is still on 5, it is skipped; on 6 it is sent.
        // An output never announced always counts as changed.
        if (!announcedRoutes.contains(output) || announcedRoutes.value(output) != routes.value(output))
            changed.append(output);
        // The record moves on even when toAll() sends nothing because the device is down;
        // onLinkChanged() reloads the whole table when the device returns.
        announcedRoutes.insert(output, routes.value(output));
    }
    if (!changed.isEmpty())
        toAll(VideohubBlocks::routing(service.state(), changed));
}

void VideohubServer::announceInputName(int input)
{
    toAll(VideohubBlocks::inputLabels(service.state(), {input}));
}

void VideohubServer::announceOutputName(int output)
{
    toAll(VideohubBlocks::outputLabels(service.state(), {output}));
}

void VideohubServer::announceLock(int output)
{
    // Lock changes are not sent while the device is down; sendDeviceBack() resends all the locks
    // when it returns.
    if (!service.state().deviceUp())
        return;
    // Each session sees its own locks as O and the others' as L.
    const QList<VideohubSession *> open = sessions;
    for (VideohubSession *session : open)
        session->sendLocks({output});
}

void VideohubServer::onLinkChanged()
{
    const bool up = service.state().deviceUp();
    // Only a switch between up and down is announced; other link changes end here.
    if (up == deviceWasUp)
        return;
    deviceWasUp = up;
    // Reset to the full state each session is about to get, so later route announcements compare
    // against that.
    announcedRoutes = service.state().routes();
    const QList<VideohubSession *> open = sessions;
    for (VideohubSession *session : open) {
        if (up)
            session->sendDeviceBack();
        else
            session->sendDeviceGone();
    }
}

void VideohubServer::toAll(const QByteArray &bytes)
{
    // While the device is away clients hear nothing but that; they get everything when it is back.
    if (!service.state().deviceUp())
        return;
    const QList<VideohubSession *> open = sessions;
    for (VideohubSession *session : open)
        session->send(bytes);
}
