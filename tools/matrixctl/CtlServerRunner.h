#pragma once

#include "CtlPlan.h"
#include "CtlPortNames.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTextStream>

class QIODevice;

// Carries out a checked plan through a running service (matrixd, or the panel with remote control
// on) instead of opening the device: each command becomes one request of the service's control
// protocol, answered once the device took it. Same exit statuses as a run on the device itself.
class CtlServerRunner : public QObject
{
    Q_OBJECT

public:
    // Longest wait for one answer: the device's own waits (up to 30 s) behind other clients' work.
    static constexpr int AnswerWaitMs = 120000;

    CtlServerRunner(QTextStream &out, QTextStream &err, QObject *parent = nullptr);

    // The local socket of a service on this machine that holds the plan's device, or empty.
    static QString localServiceFor(const CtlPlan &plan);

    // Through the control port the plan names (ServerLink), or through a local socket.
    int run(const CtlPlan &plan, const QString &localSocket = QString());

private:
    bool connectToService();
    // Opens a new connection to the service; false with the reason when it cannot.
    bool openConnection(QString &error);
    // The service's first message; false when it is not its state.
    bool readState(QJsonObject &state);
    // The token to show (empty: none); false when --token-file cannot be read.
    bool readToken(QString &token);
    bool authenticate(const QString &token);
    // The next whole message; an empty object when the service went away or time ran out.
    QJsonObject nextMessage(int waitMs);
    bool answeredPing(const QJsonObject &message);
    bool connected() const;
    bool runStep(const CtlStep &step, int id);
    static QJsonObject request(const CtlStep &step);

    friend class CtlCommands;
    // How each command becomes a request of the service, and how its answer is printed: the
    // handlers of the table of commands.
    static QJsonObject requestRoute(const CtlStep &step);
    static QJsonObject requestOneByOne(const CtlStep &step);
    static QJsonObject requestInput(const CtlStep &step);
    static QJsonObject requestWall(const CtlStep &step);
    static QJsonObject requestAddress(const CtlStep &step);
    static QJsonObject requestTurn(const CtlStep &step);
    static QJsonObject requestAudio(const CtlStep &step);
    static QJsonObject requestResolution(const CtlStep &step);
    static QJsonObject requestStatus(const CtlStep &step);
    static QJsonObject requestNetCard(const CtlStep &step);
    static QJsonObject requestSend(const CtlStep &step);
    static QJsonObject requestSendHex(const CtlStep &step);
    static QJsonObject requestPreset(const CtlStep &step);
    static QJsonObject requestClients(const CtlStep &step);
    bool reportClients(const CtlStep &step, const QJsonObject &answer);
    static QJsonObject requestLog(const CtlStep &step);
    bool reportStatus(const CtlStep &step, const QJsonObject &answer);
    bool reportNetCard(const CtlStep &step, const QJsonObject &answer);
    bool reportPresets(const CtlStep &step, const QJsonObject &answer);
    bool reportLog(const CtlStep &step, const QJsonObject &answer);
    int watch(const QJsonObject &state);
    // After the service went away: tries again until it answers with its state (true) or the
    // run is interrupted (false).
    bool waitForService(const bool &interrupted);
    void printWatched(QJsonObject message);
    void fail(const QString &message);

    QTextStream &out;
    QTextStream &err;
    CtlPlan plan;
    QIODevice *socket = nullptr;
    QByteArray partial;
    QString where;
    QString localName; // the local socket of a service on this machine, or empty
    QString authToken; // shown again when the service comes back
    QJsonObject earlyState; // the state a service sent before answering the token
    CtlPortNames names;
    int exitStatus = 0;
};
