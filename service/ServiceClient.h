#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QIODevice;

// A client of the service's control protocol over its local socket or its TCP port: opens the
// connection, takes the state the service sends first, and sends requests one at a time, each
// answered by the answer carrying its id. What the service announces meanwhile is handed to
// onMessage. The waits keep the event loop turning.
class ServiceClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int ConnectWaitMs = 3000;
    // The whole state of the largest device is far less; more is a service gone wrong.
    static constexpr int MaxMessageBytes = 8 * 1024 * 1024;

    explicit ServiceClient(QObject *parent = nullptr);

    bool openLocal(const QString &name);
    bool openTcp(const QString &host, quint16 port);
    // The state the service sent on connecting; false (and errorString()) when none came.
    bool readState(QJsonObject &state);
    // Sends request with the next id and waits for its answer; an empty object (and
    // errorString()) when the service went away or did not answer in time.
    QJsonObject call(QJsonObject request, int waitMs);
    // The next whole message; an empty object when the service went away or time ran out.
    QJsonObject nextMessage(int waitMs);
    bool isConnected() const;
    QString errorString() const { return error; }

signals:
    void message(QJsonObject message);

private:
    bool opened(QIODevice *device, bool connected);

    QIODevice *socket = nullptr;
    QByteArray partial;
    QString error;
    int lastId = 0;
};
