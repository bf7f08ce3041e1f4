#pragma once

#include "Caller.h"
#include "ServiceLimits.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

class ClientRoster;
class MatrixService;
class QIODevice;
class QLocalServer;
class QTcpServer;

// The service's own protocol (JSON lines) on a TCP port and on a local socket, each client a
// ControlSession; at most ServiceLimits::MaxClients on each (see ClientRoster). A client silent for
// a while is pinged, and dropped when it does not answer.
class ControlServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int ProbeWaitMs = 200;

    explicit ControlServer(MatrixService &service, QObject *parent = nullptr);
    ~ControlServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    // For the clients that connect from now on.
    void setSilence(const ServiceLimits::Silence &limits) { silence = limits; }
    // A stale socket file of a service that is gone is replaced; one in use is not.
    bool listenLocal(const QString &name);
    QString errorString() const { return error; }
    // The last listen() failed because another program holds the port.
    bool portInUse() const;
    quint16 serverPort() const;
    QString localPath() const;

    // $XDG_RUNTIME_DIR (or the working directory) + "matrixd-<device>.sock": where a service for
    // that device listens, so matrixctl on this machine finds it, and a second service for the
    // same device (under whatever name) finds the first.
    static QString localNameFor(const QString &deviceTarget);
    // Whether a service answers on that local socket now.
    static bool isServed(const QString &name);
    // Every local socket of this user's folder that a service answers on now.
    static QStringList servedNames();

private:
    void acceptTcp();
    void acceptLocal();
    void admit(QIODevice *socket, const QString &peer, const Caller &caller, ClientRoster &roster);

    MatrixService &service;
    QTcpServer *tcp;
    QLocalServer *local;
    QString error;
    // Each socket has a cap of its own: clients flooding the TCP port never lock this machine's
    // own clients out of the local socket.
    ClientRoster *tcpClients;
    ClientRoster *localClients;
    ServiceLimits::Silence silence;
};
