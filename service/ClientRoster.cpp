/*
 * Decides whether one listener can take another connection and tracks the ones it took, in the
 * order add received them. makeRoom is meant to come before add. Entries leave the list through
 * each connection's gone signal.
 */
#include "ClientRoster.h"

#include "ClientConnection.h"
#include "ServiceLimits.h"
#include "ServiceLog.h"

ClientRoster::ClientRoster(const QString &where, QObject *parent) : QObject(parent), where(where)
{
}

bool ClientRoster::makeRoom(const QString &newcomer)
{
    // Below the limit there is always room and nothing is dropped.
    if (clients.size() < ServiceLimits::MaxClients)
        return true;
    if (ClientConnection *oldest = oldestUnproven()) {
        // Dropping it takes it off the list at once (its gone() signal).
        oldest->drop(QStringLiteral("%1 clients are connected to the %2 and %3 came: the oldest that has not proved who "
                                    "it is makes room")
                         .arg(ServiceLimits::MaxClients)
                         .arg(where, newcomer));
        return true;
    }
    qCWarning(lcService).noquote() << QStringLiteral("refused %1 because %2 clients are connected to the %3, each proved who it is")
                                          .arg(newcomer)
                                          .arg(ServiceLimits::MaxClients)
                                          .arg(where);
    return false;
}

void ClientRoster::add(ClientConnection *connection)
{
    clients.append(connection);
    // The lambda holds the raw pointer only to remove it. Removal happens on gone, before the
    // connection deletes itself.
    connect(connection, &ClientConnection::gone, this, [this, connection] { clients.removeOne(connection); });
}

ClientConnection *ClientRoster::oldestUnproven() const
{
    // List order is add order, so the first match is the oldest. Closed connections are skipped so
    // that one already on its way out is not picked again.
    for (ClientConnection *c : clients) {
        if (!c->isProven() && c->isOpen())
            return c;
    }
    return nullptr;
}
