/*
 * Ties one device to the clients of its listeners. The constructor wires the device's signals into
 * the shared MatrixState and the audit log, and startListening builds the Videohub, control and
 * web listeners over that state. The access gate decides where they may listen; when a damaged
 * client list keeps them on loopback, openWhenFixed starts them again at the asked address once
 * the damage clears. Changes reach the audit log through the command queue's changeEnded or, for
 * the process's own operator, through the device's changeSent, with recordOperatorChange folding
 * several operations into one record. startListening calls stopListening first, so each start
 * replaces the last one's listeners.
 */
#include "MatrixService.h"

#include "ControlServer.h"
#include "PresetWatch.h"
#include "RoutePoller.h"
#include "ServiceAdvert.h"
#include "ServiceLog.h"
#include "VideohubServer.h"
#include "WebServer.h"
#include "protocol/protocoladapter.h"
#include "settings/PresetStore.h"

#include <QDateTime>
#include <QSysInfo>
#include <QTimer>

// commandQueue is built over matrixState, which is declared before it in the class and so is
// constructed first; reordering those members would hand the queue an unbuilt state.
MatrixService::MatrixService(protocoladapter &device, const QString &localOrigin, QObject *parent)
    : QObject(parent), dev(device), origin(localOrigin), commandQueue(device, matrixState),
      poller(new RoutePoller(device, commandQueue, this)),
      presetWatch(new PresetWatch(QString::fromLatin1(PresetStore::FileName), this))
{
    // Runs before any listener exists, so the state holds the device's current routes and link
    // before a first client can read them.
    followDevice();
    // A change in the client list's damage may be the fix that lets listeners kept on loopback
    // open where they were asked to.
    connect(&gate.registry(), &ClientRegistry::damageChanged, this, &MatrixService::openWhenFixed);
    recordChanges();
    pruneAuditEachDay();
}

void MatrixService::openWhenFixed()
{
    // Acts only when the last start narrowed the address and nothing is damaged now;
    // startListening then resets keptOnLoopback, so a later damage change does not restart again.
    if (!keptOnLoopback || !gate.damage().isEmpty())
        return;
    qCInfo(lcService).noquote() << "the access files can be read again: listening on" << asked.listenAddress.toString();
    startListening(asked);
}

MatrixService::~MatrixService()
{
    stopListening();
}

MatrixService &MatrixService::panelService()
{
    // Unparented, like the panels' device it serves: both live until the process ends.
    static MatrixService *service = new MatrixService(protocoladapter::getInstance(), tr("panel"));
    return *service;
}

// Whatever changes the device's state, the state hears of it, with who made the change.
void MatrixService::followDevice()
{
    // Names who made a change: the client whose command the queue is on, or origin when no queued
    // client is current, as for the panel's own operator.
    const auto actor = [this] {
        const QString client = commandQueue.current().name;
        return client.isEmpty() ? origin : client;
    };
    connect(&dev, &protocoladapter::routeTableChanged, this, [this, actor](const QMap<int, int> &table, bool reported) {
        // A route the device reported is credited to DeviceOrigin; one merely sent is credited to
        // whoever sent it.
        matrixState.takeRoutes(table, reported, reported ? QString::fromLatin1(MatrixState::DeviceOrigin) : actor());
    });
    connect(&dev, &protocoladapter::onreceive, this, [this](matrixStatus wall) {
        matrixState.takeWall(wall, true, QString::fromLatin1(MatrixState::DeviceOrigin));
    });
    // Whoever set it (a client, a preset recall, the panel), assumed until a status read reports it.
    connect(&dev, &protocoladapter::wallSent, this, [this, actor](matrixStatus wall) {
        matrixState.takeWall(wall, false, actor());
    });
    connect(&dev, &protocoladapter::linkStateChanged, this, [this](const LinkStatus &) {
        // A new link may point at another device, so the local socket's name is derived again.
        matrixState.takeLink(dev.linkStatus(dev.commandLink()), dev.isConnected());
        followLocalName();
    });
    // The signals above only tell later changes, so the state is seeded with what the device
    // already holds.
    matrixState.takeRoutes(dev.currentRouteTable(), dev.lastRouteReplyRead(), QString::fromLatin1(MatrixState::DeviceOrigin));
    matrixState.takeLink(dev.linkStatus(dev.commandLink()), dev.isConnected());
}

// Every change is kept before its client hears the outcome: a queued one when the queue tells its
// end, the process's own operator's (the panel's, which reach the device directly) as it went out.
void MatrixService::recordChanges()
{
    connect(&commandQueue, &CommandQueue::changeEnded, this,
            [this](const QueueClient &client, const QJsonObject &change, bool ok, const QString &error) {
                auditLog.record(client, change, ok, error);
            });
    // Kept until the next changeSent, which records it as the failed change's reason.
    connect(&dev, &protocoladapter::sendFailed, this, [this](const QString &, const QString &why) { lastSendFailure = why; });
    connect(&dev, &protocoladapter::changeSent, this, [this](const QJsonObject &change, bool sent) {
        // Changes going through the queue are recorded by changeEnded, and those inside
        // recordOperatorChange by that method, so only the operator's direct changes are recorded
        // here; the reason is cleared each time so it never sticks to a later change.
        if (!commandQueue.operating() && !operatorChange)
            auditLog.record(localOperator(), change, sent, sent ? QString() : lastSendFailure);
        lastSendFailure.clear();
    });
}

// Past days go as each day begins, even on a day without a change to open its file.
void MatrixService::pruneAuditEachDay()
{
    constexpr int PastMidnightMs = 1000; // the new day for sure, whatever the timer's slack
    const QDateTime now = QDateTime::currentDateTime();
    // For example, at 23:59:30 this is 30000 ms, and the timer fires after 31000 ms; a whole day
    // is about 86.4 million ms, well within an int.
    const qint64 untilTomorrow = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
    QTimer::singleShot(int(untilTomorrow + PastMidnightMs), this, [this] {
        // Setting the limits to what they already are is the daily step that lets the audit log
        // drop past days; each run schedules the next, so one timer chain runs.
        auditLog.setLimits(auditLog.limits());
        pruneAuditEachDay();
    });
}

QueueClient MatrixService::localOperator() const
{
    return {0, origin, {}};
}

void MatrixService::recordOperatorChange(const QJsonObject &change, const std::function<QString()> &operation)
{
    // While the flag is up, changeSent emitted by the operation's steps is not recorded; the
    // single record below stands for all of them, ok when the returned error is empty.
    operatorChange = true;
    const QString error = operation();
    operatorChange = false;
    auditLog.record(localOperator(), change, error.isEmpty(), error);
}

// The local socket is named after the device, so matrixctl finds the service that holds the
// device it names; a panel that opens another device moves it.
void MatrixService::followLocalName()
{
    // Only a name derived from the device follows it; a name given in the options stays, and
    // nothing happens before the control server exists or while the device is down.
    if (!control || !localNameDerived || !dev.isConnected())
        return;
    const QString name = ControlServer::localNameFor(dev.linkStatus(dev.commandLink()).target);
    // Reopens only when the name differs, so a link change to the same device leaves the socket
    // alone.
    if (name != control->localPath() && !control->listenLocal(name))
        qCWarning(lcService).noquote() << control->errorString();
}

bool MatrixService::startListening(const ServiceOptions &wanted)
{
    // Kept before anything else so openWhenFixed can retry with exactly what was asked.
    asked = wanted;
    stopListening();
    listenErrors.clear();
    busyPorts.clear();
    // Off loopback only with a usable client list and token: a damaged one keeps the service here.
    if (!gate.registry().load())
        qCCritical(lcService).noquote() << gate.registry().damage();
    gate.registry().follow();
    gate.setWebToken(asked.accessToken, asked.accessTokenProblem);
    ServiceOptions options = asked;
    options.listenAddress = gate.openableAddress(asked.listenAddress);
    // True when the gate returned another address than asked, which is what openWhenFixed later
    // checks.
    keptOnLoopback = options.listenAddress != asked.listenAddress;
    listenAddress = options.listenAddress;
    startVideohub(options);
    control = new ControlServer(*this, this);
    control->setSilence(options.silence);
    // A failed listener stays allocated and the start goes on with the others; the failure is only
    // collected.
    if (!control->listen(options.listenAddress, options.controlPort))
        noteFailedListen(control->errorString(), control->portInUse(), options.controlPort);
    const QString localName = options.localSocketName.isEmpty()
                                  ? ControlServer::localNameFor(dev.linkStatus(dev.commandLink()).target)
                                  : options.localSocketName;
    if (!control->listenLocal(localName))
        listenErrors << control->errorString();
    // Remembered so followLocalName moves the socket only when its name came from the device.
    localNameDerived = options.localSocketName.isEmpty();
    if (options.serveHttp)
        startWeb(options);
    for (const QString &e : qAsConst(listenErrors))
        qCWarning(lcService).noquote() << e;
    // False when any listener, TCP or local, could not listen, though the rest keep running.
    return listenErrors.isEmpty();
}

void MatrixService::startVideohub(const ServiceOptions &options)
{
    videohub = new VideohubServer(*this, this);
    videohub->setAllowList(options.videohubAllow);
    videohub->setSilence(options.silence);
    if (!videohub->listen(options.listenAddress, options.videohubPort)) {
        noteFailedListen(tr("Videohub listener on %1:%2: %3")
                             .arg(options.listenAddress.toString())
                             .arg(options.videohubPort)
                             .arg(videohub->errorString()),
                         videohub->portInUse(), options.videohubPort);
        // Without a listening port there is nothing to advertise.
        return;
    }
    // Controllers on other machines find it by name; a listener on loopback is for this one only.
    if (!options.advertise)
        return;
    // mDNS advertising is for controllers on other machines, which cannot reach a loopback
    // address.
    if (options.listenAddress.isLoopback()) {
        qCInfo(lcService).noquote() << "the Videohub listener is not advertised over mDNS: it listens on"
                                    << options.listenAddress.toString() << "only (--listen ADDR opens it to others)";
        return;
    }
    advert = new ServiceAdvert(this);
    advert->advertise(tr("Matrix Controller on %1").arg(QSysInfo::machineHostName()), videohub->serverPort());
}

void MatrixService::startWeb(const ServiceOptions &options)
{
    web = new WebServer(*this, this);
    web->setSilence(options.silence);
    if (!web->listen(options.listenAddress, options.httpPort))
        noteFailedListen(web->errorString(), web->portInUse(), options.httpPort);
}

void MatrixService::noteFailedListen(const QString &error, bool inUse, quint16 port)
{
    listenErrors << error;
    // Only a port held by another program is listed; other failures leave only their message.
    if (inUse)
        busyPorts << port;
}

quint16 MatrixService::webPort() const
{
    return web ? web->serverPort() : 0;
}

Pairing::Offer MatrixService::offerPairing()
{
    // Uses the address actually listened on, which may be loopback, and port 0 when there is no
    // web server, which the pairing offer reports as not listening.
    return pairingDesk.offer(listenAddress, webPort());
}

void MatrixService::stopListening()
{
    // Each delete is followed by nulling, and deleting a null pointer does nothing, so this runs
    // the same whether or not anything listens, as the destructor and every start need.
    keptOnLoopback = false;
    delete advert;
    advert = nullptr;
    delete videohub;
    videohub = nullptr;
    delete web;
    web = nullptr;
    delete control;
    control = nullptr;
}

bool MatrixService::isListening() const
{
    // True as soon as a listener object exists, even one whose listen failed.
    return control != nullptr || videohub != nullptr || web != nullptr;
}

QString MatrixService::listeningSummary() const
{
    QStringList parts;
    // The Videohub server is asked whether it listens, while control counts as listening by a
    // nonzero port.
    if (videohub && videohub->isListening())
        parts << tr("%1:%2 (Videohub)").arg(listenAddress.toString()).arg(videohub->serverPort());
    if (control && control->serverPort() != 0)
        parts << tr("%1:%2 (control)").arg(listenAddress.toString()).arg(control->serverPort());
    if (control && !control->localPath().isEmpty())
        parts << tr("%1 (local control socket)").arg(control->localPath());
    if (webPort() != 0)
        parts << tr("%1:%2 (web)").arg(listenAddress.toString()).arg(webPort());
    return parts.join(QStringLiteral(", "));
}

QString MatrixService::localSocketPath() const
{
    return control ? control->localPath() : QString();
}

quint16 MatrixService::videohubPort() const
{
    return videohub && videohub->isListening() ? videohub->serverPort() : 0;
}

quint16 MatrixService::controlPort() const
{
    return control ? control->serverPort() : 0;
}

void MatrixService::setPollSeconds(int seconds)
{
    poller->setIntervalSeconds(seconds);
}

quint64 MatrixService::newSession()
{
    // Pre-increment, so the first id is 1 and 0 stays the local operator's session.
    return ++lastSession;
}
