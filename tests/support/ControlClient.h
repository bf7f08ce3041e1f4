#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

// A client of the service's own protocol (JSON objects, one a line) over TCP or a local socket.
// Every message that arrives is kept in order; the test takes the ones it looks for, and the
// ones it passed over stay for later. Waits keep the event loop turning, so an in-process service
// goes on working meanwhile.
class ControlClient
{
public:
    using Match = std::function<bool(const QJsonObject &)>;
    static constexpr int WaitMs = 10000;

    ControlClient();
    ~ControlClient();
    ControlClient(const ControlClient &) = delete;
    ControlClient &operator=(const ControlClient &) = delete;

    // from: the address it connects from (127.0.0.2 stands in for another machine); any when null.
    bool connectTcp(quint16 port, const QHostAddress &address = QHostAddress(QHostAddress::LocalHost),
                    const QHostAddress &from = QHostAddress());
    bool connectLocal(const QString &path);
    // The name the service gives this client: "control 127.0.0.1:<port>" or "control local".
    QString serviceName() const;

    void send(const QJsonObject &request);
    void sendRaw(const QByteArray &bytes);
    // A request with this id; the answer is awaited with answerTo(id).
    void request(int id, const QString &cmd, QJsonObject arguments = {});

    // The first message not taken yet that matches (any message without a match); an empty
    // object when none came in time.
    QJsonObject take(const Match &match = {}, int timeoutMs = WaitMs);
    QJsonObject takeClass(const QString &kind, int timeoutMs = WaitMs);
    QJsonObject answerTo(int id, int timeoutMs = WaitMs);
    // Everything received so far, taken or not.
    QList<QJsonObject> received();
    // Answers received so far to this id.
    int answerCount(int id);

    // Stops reading: what the service sends piles up in the kernel and then in the service.
    void stopReading();
    bool isConnected() const;
    bool waitForDisconnected(int timeoutMs = WaitMs);

    // The input each output of a "routes" or "state" message shows, by output (both from 1).
    static QMap<int, int> routesIn(const QJsonObject &message);

private:
    void readLines();
    void setReadBufferSize(qint64 size);

    std::unique_ptr<QIODevice> socket;
    QByteArray partial;
    QList<QJsonObject> messages;
    QList<bool> taken;
    bool reading = true;
};
