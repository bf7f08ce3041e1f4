#pragma once

#include "SimFaults.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;
class SimDevice;
class SimLink;

// The device's network card on TCP: one client at a time, a later client replaces the earlier
// one. Each client gets a fresh conversation with the one device.
class TcpLink : public QObject
{
    Q_OBJECT

public:
    TcpLink(SimDevice &device, const SimFaults &faults, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port, QString *error);
    // Listens on another address, on the same port, and gives up the old address and its client,
    // as a card that takes a new address does. On failure everything stays as it was.
    bool moveTo(const QHostAddress &address, QString *error);

    QHostAddress address() const { return listenAddress; }
    quint16 port() const { return listenPort; }

    static QString endpoint(const QHostAddress &address, quint16 port);

signals:
    void report(const QString &line);
    void cardChanged();

private slots:
    void onNewConnection();
    void onReadyRead();
    void onDisconnected();
    void onReply(const QByteArray &bytes);
    void onDropRequested();

private:
    QTcpServer *openServer(const QHostAddress &address, quint16 port, QString *error);
    void useServer(QTcpServer *newServer, const QHostAddress &address);
    void dropClient(const QString &why);
    QTcpSocket *socketOf(QObject *linkOrSocket) const;

    SimDevice &device;
    SimFaults faults;
    QTcpServer *server = nullptr;
    QTcpSocket *client = nullptr;
    QHostAddress listenAddress;
    quint16 listenPort = 0;
};
