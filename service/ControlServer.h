#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

class MatrixService;
class QIODevice;
class QLocalServer;
class QTcpServer;

// The service's own protocol (JSON lines) on a TCP port and on a local socket, each client a
// ControlSession; at most ServiceLimits::MaxClients on each.
class ControlServer : public QObject
{
    Q_OBJECT

public:
    explicit ControlServer(MatrixService &service, QObject *parent = nullptr);
    ~ControlServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    // A stale socket file of a service that is gone is replaced; one in use is not.
    bool listenLocal(const QString &name);
    QString errorString() const { return error; }
    quint16 serverPort() const;
    QString localPath() const;

    // $XDG_RUNTIME_DIR (or the working directory) + "matrixd-<device>.sock": where a service for
    // that device listens, so matrixctl on this machine finds it.
    static QString localNameFor(const QString &deviceTarget);

private:
    void acceptTcp();
    void acceptLocal();
    void accept(QIODevice *socket, const QString &peer);
    bool roomFor(const QString &peer);

    MatrixService &service;
    QTcpServer *tcp;
    QLocalServer *local;
    QString error;
    int clients = 0;
};
