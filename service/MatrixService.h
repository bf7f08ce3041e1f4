#pragma once

#include "AccessGate.h"
#include "AuditLog.h"
#include "CommandQueue.h"
#include "MatrixState.h"
#include "Pairing.h"
#include "ServiceOptions.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class protocoladapter;
class PresetWatch;
class AliasStore;
class RoutePoller;
class VideohubServer;
class ControlServer;
class ServiceAdvert;
class WebServer;

// One device shared by many clients: its state, its command queue, the routes read back while
// idle, and the listeners (Videohub, the control protocol's TCP port and local socket). matrixd
// is this without a window; the panel hosts one over its own device.
class MatrixService : public QObject
{
    Q_OBJECT

public:
    // origin names what the process's own operator does (the panel: "panel").
    MatrixService(protocoladapter &device, const QString &localOrigin, QObject *parent = nullptr);
    ~MatrixService() override;

    // The panel's service over protocoladapter::getInstance(), made on first use.
    static MatrixService &panelService();

    protocoladapter &device() { return dev; }
    MatrixState &state() { return matrixState; }
    CommandQueue &queue() { return commandQueue; }
    // The presets of the working folder, and their changes.
    PresetWatch &presets() { return *presetWatch; }
    // Who may use the listeners off loopback: the web token, the client list, the wrong tries.
    AccessGate &access() { return gate; }
    // Who changed what, from every surface (the working folder's logs/).
    AuditLog &audit() { return auditLog; }
    // What the process's own operator's changes are announced as.
    QString localOrigin() const { return origin; }
    // The process's own operator as a client (session 0, no role).
    QueueClient localOperator() const;
    // A change of the process's own operator made of several operations (a preset recalled in the
    // panel): kept as one record, not one per operation. operation returns why it failed, or
    // nothing when it was taken.
    void recordOperatorChange(const QJsonObject &change, const std::function<QString()> &operation);

    // Starts the listeners; false (with errors() saying why) when one could not listen. The
    // others still run. With a damaged client list or token file they stay on loopback.
    bool startListening(const ServiceOptions &options);
    void stopListening();
    bool isListening() const;
    QStringList errors() const { return listenErrors; }
    // The ports of the last start that another program holds.
    QList<quint16> portsInUse() const { return busyPorts; }
    // "127.0.0.1:9990 (Videohub), 127.0.0.1:9991 (control)"
    QString listeningSummary() const;
    // The local socket this service listens on (empty while it does not).
    QString localSocketPath() const;
    // The Videohub, web and control ports listened on (0 while not listening).
    quint16 videohubPort() const;
    quint16 webPort() const;
    quint16 controlPort() const;
    // A new pairing code for a tablet, with the web page's address.
    Pairing::Offer offerPairing();
    Pairing &pairing() { return pairingDesk; }
    // Reads the routes back every so many seconds while idle; 0 stops it.
    void setPollSeconds(int seconds);
    // A new session id for a listener's client; never 0.
    quint64 newSession();

signals:
    // Something worth a line in the log or the panel's console.
    void logLine(QString text);

private:
    void followDevice();
    void recordChanges();
    void pruneAuditEachDay();
    void startVideohub(const ServiceOptions &options);
    void followLocalName();
    void startWeb(const ServiceOptions &options);
    void noteFailedListen(const QString &error, bool inUse, quint16 port);
    // Once the client list is fixed, the listeners kept on loopback open where they were asked to.
    void openWhenFixed();

    protocoladapter &dev;
    QString origin;
    MatrixState matrixState;
    CommandQueue commandQueue;
    AccessGate gate;
    AuditLog auditLog;
    QString lastSendFailure; // why the device's last command did not go out
    bool operatorChange = false; // recordOperatorChange is under way
    RoutePoller *poller = nullptr;
    PresetWatch *presetWatch = nullptr;
    VideohubServer *videohub = nullptr;
    ControlServer *control = nullptr;
    ServiceAdvert *advert = nullptr;
    WebServer *web = nullptr;
    QStringList listenErrors;
    QList<quint16> busyPorts;
    QHostAddress listenAddress;
    ServiceOptions asked;        // what the last start asked for
    bool keptOnLoopback = false; // it asked for more, and a damaged file kept it here
    Pairing pairingDesk;
    bool localNameDerived = false;
    quint64 lastSession = 0;
};
