#pragma once

#include <QList>
#include <QObject>
#include <QString>

class ClientConnection;

// The clients of one listener, oldest first, at most ServiceLimits::MaxClients. One more takes the
// place of the oldest that has not proved who it is, so clients that never do cannot keep out one
// that will; when every one has, the newcomer is refused.
class ClientRoster : public QObject
{
    Q_OBJECT

public:
    // where: "Videohub listener", "control port", … as the log names it.
    explicit ClientRoster(const QString &where, QObject *parent = nullptr);

    // Whether there is a place for the newcomer (an unproven client dropped to make it); the
    // refusal is logged.
    bool makeRoom(const QString &newcomer);
    void add(ClientConnection *connection);
    int size() const { return clients.size(); }

private:
    ClientConnection *oldestUnproven() const;

    QString where;
    QList<ClientConnection *> clients;
};
