#pragma once

#include "CtlDeviceStatus.h"
#include "CtlPlan.h"
#include "CtlPresets.h"
#include "protocol/LinkStatus.h"
#include "protocol/matrixStatus.h"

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

private:
    bool openLink();
    void closeLink();
    bool refuseUnreadRoutes();
    static QMap<int, int> outputsSetBesides(const CtlStep &step);
    bool linkOutlivedTheRun();
    bool failLost();
    bool runStep(const CtlStep &step);
    void sendStep(const CtlStep &step);
    // True when every command of the step reached the device; else says which did not, and why.
    bool stepReachedTheDevice(const CtlStep &step);
    bool needsDeviceState() const;
    static QString nameOf(const CtlStep &step);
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
};
