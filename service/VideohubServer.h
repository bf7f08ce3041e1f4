#pragma once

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
// service's queue and state. At most ServiceLimits::MaxClients clients; one more is closed.
class VideohubServer : public QObject
{
    Q_OBJECT

public:
    explicit VideohubServer(MatrixService &service, QObject *parent = nullptr);
    ~VideohubServer() override;

    bool listen(const QHostAddress &address, quint16 port);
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
    bool deviceWasUp = false;
    QMap<int, int> announcedRoutes; // what clients were last told, to tell them only changes
};
