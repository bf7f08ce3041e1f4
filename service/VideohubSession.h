#pragma once

#include "CommandQueue.h"
#include "VideohubParser.h"

#include <QByteArray>
#include <QList>
#include <QObject>

class ClientConnection;
class MatrixService;

// One Videohub client: its requests read into the queue and the state, its answers (ACK, NAK,
// what was refused) and the announcements the listener hands it. A session holds its own locks;
// they are freed when it goes.
class VideohubSession : public QObject
{
    Q_OBJECT

public:
    VideohubSession(ClientConnection *connection, quint64 id, MatrixService &service, QObject *parent = nullptr);
    ~VideohubSession() override;

    quint64 id() const { return client.session; }
    QString name() const { return client.name; }
    // From an address off the allowlist: it hears everything, sees every output locked by
    // another, and each change it sends is answered as one to a locked output.
    void watchOnly() { changes = false; }

    // What a new client is told: the preamble and the device, and the rest when it is present.
    void sendPrelude();
    // The device came back: every block again but the preamble.
    void sendDeviceBack();
    void sendDeviceGone();
    void sendLocks(const QList<int> &outputs);
    void send(const QByteArray &bytes);

signals:
    void closed(VideohubSession *session);

private:
    void onLine(const QByteArray &line);
    void handle(const VideohubRequest &request);
    void requestRoutes(const QMap<int, int> &routes);
    void requestLabels(const VideohubRequest &request);
    void requestLocks(const QMap<int, char> &locks);
    bool lockOne(int output, char what);
    // Whose locks this client sees as its own; the Watcher's when it may change nothing.
    quint64 viewer() const;
    void sendDump(VideohubBlock block);
    void sendState();
    void onGone();

    ClientConnection *connection;
    MatrixService &service;
    QueueClient client;
    VideohubParser parser;
    bool preludeEnded = false;
    bool changes = true;
};
