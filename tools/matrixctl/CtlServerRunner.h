#pragma once

#include "CtlPlan.h"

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
    bool connectToService(const CtlPlan &plan, const QString &localSocket);
    // The next whole message; an empty object when the service went away or time ran out.
    QJsonObject nextMessage(int waitMs);
    bool connected() const;
    bool runStep(const CtlStep &step, int id);
    static QJsonObject request(const CtlStep &step);
    bool report(const CtlStep &step, const QJsonObject &answer);
    bool reportStatus(const QJsonObject &answer);
    bool reportNetCard(const QJsonObject &answer);
    void reportPresets(const QJsonObject &answer);
    int watch();
    void fail(const QString &message);

    QTextStream &out;
    QTextStream &err;
    CtlPlan plan;
    QIODevice *socket = nullptr;
    QByteArray partial;
    QString where;
    int exitStatus = 0;
};
