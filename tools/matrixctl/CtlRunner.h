#pragma once

#include "CtlDeviceStatus.h"
#include "CtlPlan.h"
#include "CtlPortNames.h"
#include "CtlPresets.h"
#include "protocol/LinkStatus.h"
#include "protocol/matrixStatus.h"

#include <QElapsedTimer>
#include <QMap>

#include <QObject>
#include <QTextStream>

// Carries out a checked plan through the one protocol adapter: opens the link as the panel does,
// runs the commands in order, prints what the device reported and says why a run failed.
class CtlRunner : public QObject
{
    Q_OBJECT

public:
    CtlRunner(QTextStream &out, QTextStream &err, QObject *parent = nullptr);

    // Returns the exit status (CtlExit).
    int run(const CtlPlan &plan);

private slots:
    void onDataSending(QString text);
    void onSendFailed(QString text, QString reason);
    void onGetStatus(matrixStatus status);
    void onLinkStateChanged(LinkStatus status);
    void onDataReceived();

private:
    friend class CtlCommands;
    // How each command runs on the device: the handlers of the table of commands.
    bool runRoute(const CtlStep &step);
    bool runOneByOne(const CtlStep &step);
    bool runInput(const CtlStep &step);
    bool runWall(const CtlStep &step);
    bool runAddress(const CtlStep &step);
    bool runTurn(const CtlStep &step);
    bool runAudio(const CtlStep &step);
    bool runResolution(const CtlStep &step);
    bool runNetCard(const CtlStep &step);
    bool runSend(const CtlStep &step);
    bool runSendHex(const CtlStep &step);
    bool listPorts(const CtlStep &step);
    bool runPreset(const CtlStep &step);
    // A command that only a service carries out (watch, log, clients), on a line no service holds the device of.
    bool refuseWithoutService(const CtlStep &step);
    bool listNames(const CtlStep &step);
    // After the adapter took the step's commands: keeps what a preset saved later needs.
    bool sent(const CtlStep &step);

    bool openLink();
    void closeLink();
    bool refuseUnreadRoutes();
    static QMap<int, int> outputsSetBesides(const CtlStep &step);
    bool linkOutlivedTheRun();
    bool failLost();
    // A frame written counts as delivered once the link was still up a frame pause after it, or
    // the device answered; only what the link took and kept is shown as sent.
    void confirmDelivery(bool answered);
    void echoUnconfirmed();
    struct Written;
    void echoFrame(const Written &w, const QString &mark);
    int firstUnconfirmedStep() const;
    QString unconfirmedCommands(int first) const;
    bool runStep(const CtlStep &step);
    // True when every command of the step reached the device; else says which did not, and why.
    bool stepReachedTheDevice(const CtlStep &step);
    bool needsDeviceState() const;
    void exchangeStatus();
    bool reportStatus(const CtlStep &step);
    bool reportNetCard(const CtlStep &step);
    bool savePreset(const QString &name);
    void noteUnreadState(const CtlStep &step);
    void failSerialOpen();
    void fail(const QString &message);
    void note(const QString &message);

    QTextStream &out;
    QTextStream &err;
    CtlPlan plan;
    bool echoAsBytes = false;
    CtlPresets presets;

    // The last status exchange, and what any exchange of this run has read.
    CtlDeviceStatus lastStatus;
    bool lastWallRead = false;
    bool lastRoutesRead = false;
    bool routesKnown = false;
    bool maskKnown = false;
    bool openingStatusFresh = false; // no command has run since the link's own exchange
    QString unsentText;              // the first command of the current step that did not go out
    QString unsentReason;
    bool routesNoted = false;
    bool maskNoted = false;
    QString lostReason; // why the link went down by itself during the run
    CtlPortNames names;

    struct Written
    {
        QString text;
        bool asBytes;
        int step; // -1: the link's own status read
        qint64 atMs;
    };
    QList<Written> unconfirmed; // frames written whose delivery is not yet confirmed, oldest first
    QElapsedTimer clock;
    int currentStep = -1;
    int finishedSteps = 0; // the steps, in order, that ran to their end
};
