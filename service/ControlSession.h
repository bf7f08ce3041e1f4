#pragma once

#include "Caller.h"
#include "CommandQueue.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class ClientConnection;
class MatrixService;

// One client of the service's own protocol: JSON objects, one a line on the control port, one a
// message on a WebSocket, one a request over HTTP. The client first gets the whole state, then one
// message per change, whatever made it; each request carries an "id" that its answer repeats, and
// is answered once the device took it or with an error naming why.
class ControlSession : public QObject
{
    Q_OBJECT

public:
    // Where the session's messages go: a line connection, a WebSocket, an HTTP response.
    using Sink = std::function<void(const QJsonObject &message)>;
    // A connected client follows the state; an HTTP request only waits for its answer, and holds
    // no lock, since nothing of it stays once answered.
    enum class Feed { StateAndChanges, AnswersOnly };

    // caller: who the client is as far as its listener knows; one not proven yet proves itself
    // ("auth") before anything else, and gets the state once it did.
    ControlSession(ClientConnection *connection, const Caller &caller, MatrixService &service, QObject *parent = nullptr);
    ControlSession(const QString &clientName, const Caller &caller, Sink sink, Feed feed, MatrixService &service,
                   QObject *parent = nullptr);
    ~ControlSession() override;

    // One request as its text (a JSON object), or already read.
    void handleMessage(const QByteArray &text);
    void handleRequest(const QJsonObject &request);

    // What a command's handler says: an answer now (an error, or ok with extra fields), or later.
    struct Handled
    {
        bool later = false;
        QString error;
        QJsonObject fields;
    };
    using Handler = Handled (ControlSession::*)(const QJsonObject &request, const QJsonValue &id);

    static QStringList commandNames();

signals:
    // The client proved who it is.
    void proven();
    // The session must end (its client was revoked, or did not prove itself); why, for the log.
    void closeRequested(const QString &why);

private:
    // What a command needs: anyone (before proving who it is), or a proven client of a role.
    enum class Need { Anyone, Operator, Engineer };
    // One row per command: a new command is one row and one handler.
    struct CommandRow
    {
        const char *name;
        Handler handler;
        Need need;
        bool changes; // what it does is kept in the audit log, refused or not
    };
    static const CommandRow Commands[];

    void send(const QJsonObject &message);
    void answer(const QJsonValue &id, bool ok, const QString &error, const QJsonObject &fields = {});
    void refuse(const QJsonValue &id, const QString &error, QJsonObject fields = {});
    void nameClient();
    void startFeed();
    void awaitProof();
    void onRevoked(const QStringList &names);
    Handled refusedProof(const QString &error);
    void followState();
    // Queues routes; a refusal the queue says at once (a lock) is answered as refused.
    void queueRoutes(const QMap<int, int> &routes, const QJsonValue &id);
    // Queues an operation; the answer carries what fill adds once it went out. One that sends a
    // route-table frame names the outputs the frame sets itself.
    Handled queued(const QJsonValue &id, const QString &what, const CommandQueue::Operation &operation,
                   const std::function<void(QJsonObject &)> &fill = {},
                   const std::optional<QList<int>> &routeFrameSets = std::nullopt);

    Handled doRoute(const QJsonObject &request, const QJsonValue &id);
    Handled doRoutes(const QJsonObject &request, const QJsonValue &id);
    Handled doOneByOne(const QJsonObject &request, const QJsonValue &id);
    Handled doInputSignal(const QJsonObject &request, const QJsonValue &id);
    Handled doWall(const QJsonObject &request, const QJsonValue &id);
    Handled doAddress(const QJsonObject &request, const QJsonValue &id);
    Handled doTurn(const QJsonObject &request, const QJsonValue &id);
    Handled doAudio(const QJsonObject &request, const QJsonValue &id);
    Handled doResolution(const QJsonObject &request, const QJsonValue &id);
    Handled doStatus(const QJsonObject &request, const QJsonValue &id);
    Handled doState(const QJsonObject &request, const QJsonValue &id);
    Handled doLabel(const QJsonObject &request, const QJsonValue &id);
    Handled doLock(const QJsonObject &request, const QJsonValue &id);
    Handled doNetCardGet(const QJsonObject &request, const QJsonValue &id);
    Handled doNetCardSet(const QJsonObject &request, const QJsonValue &id);
    Handled doNetCardReset(const QJsonObject &request, const QJsonValue &id);
    Handled doSend(const QJsonObject &request, const QJsonValue &id);
    Handled doSendHex(const QJsonObject &request, const QJsonValue &id);
    Handled doPresetList(const QJsonObject &request, const QJsonValue &id);
    Handled doPresetSave(const QJsonObject &request, const QJsonValue &id);
    Handled doPresetRecall(const QJsonObject &request, const QJsonValue &id);
    Handled doPresetRename(const QJsonObject &request, const QJsonValue &id);
    Handled doPresetDelete(const QJsonObject &request, const QJsonValue &id);
    Handled doPing(const QJsonObject &request, const QJsonValue &id);
    Handled doAuth(const QJsonObject &request, const QJsonValue &id);
    Handled doClientsList(const QJsonObject &request, const QJsonValue &id);
    Handled doPairCode(const QJsonObject &request, const QJsonValue &id);
    Handled doClientsRevoke(const QJsonObject &request, const QJsonValue &id);
    Handled doLog(const QJsonObject &request, const QJsonValue &id);

    Sink sink;
    Feed feed;
    MatrixService &service;
    Caller caller;
    QString where; // "control 127.0.0.1:50413": the listener and the address
    bool local;    // a client of this machine: an engineer whatever token it shows
    bool feeding = false;
    int authFailures = 0;
    QueueClient client;
    // The change being handled, as the audit log keeps it: the request without its id (empty
    // for a request that only reads).
    QJsonObject asked;
};
