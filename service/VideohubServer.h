#pragma once

#include "AllowList.h"
#include "ClientRoster.h"
#include "ServiceLimits.h"

#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

class MatrixService;
class VideohubSession;

// The Videohub Ethernet Protocol listener (TCP, 9990 by default): every client gets the whole
// state on connecting and every change afterwards, whatever made it; its requests go through the
// service's queue and state. Only clients from the allowlist's networks may change anything; the
// others watch. At most ServiceLimits::MaxClients clients (see ClientRoster); a client silent for
// longer than controllers' pings allow is dropped.
class VideohubServer : public QObject
{
    Q_OBJECT

public:
    explicit VideohubServer(MatrixService &service, QObject *parent = nullptr);
    ~VideohubServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    // For the clients that connect from now on.
    void setAllowList(const AllowList &list) { allow = list; }
    void setSilence(const ServiceLimits::Silence &limits) { silence = limits; }
    QString errorString() const { return server.errorString(); }
    // The last listen() failed because another program holds the port.
    bool portInUse() const { return server.serverError() == QAbstractSocket::AddressInUseError; }
    quint16 serverPort() const { return server.serverPort(); }
    bool isListening() const { return server.isListening(); }
    // Stops listening and closes every client.
    void close();
    int clientCount() const { return sessions.size(); }

private:
    void onNewConnection();
    void accept(QTcpSocket *socket);
    // Whether the client may change the matrix; one that may not is told so in the log, once.
    bool mayChange(const QTcpSocket *socket, const QString &name) const;
    void onSessionClosed(VideohubSession *session);
    void announceRoutes(const QList<int> &outputs);
    void announceInputName(int input);
    void announceOutputName(int output);
    void announceLock(int output);
    void onLinkChanged();
    void toAll(const QByteArray &bytes);

    MatrixService &service;
    QTcpServer server;
    QList<VideohubSession *> sessions;
    ClientRoster roster;
    AllowList allow;
    ServiceLimits::Silence silence;
    bool deviceWasUp = false;
    QMap<int, int> announcedRoutes; // what clients were last told, to tell them only changes
};
