/*
 * Drives the switcher over its two transports, one held per kind, and turns panel operations into
 * paced byte steps. Each operation enters through enterOperation, which sets busy and refuses a
 * second one, runs its steps on the command link through runSteps, and leaves through
 * leaveOperation, which queues deferred status reads. Incoming bytes reach onLinkBytes, which
 * fills replyBuffer while exchange awaits a reply and counts the rest as unasked. A lost link is
 * retried in the background while auto-reconnect is on, but never while busy. Each change is
 * announced with changeSent, and the route table and turn mask change only once their frame went
 * out.
 */
#include "protocoladapter.h"

#include "CommandBuilder.h"
#include "DeviceLink.h"
#include "DeviceReply.h"
#include "HexText.h"
#include "LinkFactory.h"
#include "LocalWait.h"
#include "settings/LogCategory.h"
#include "settings/SettingsSnapshot.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimer>

namespace {

// Values of linkType, which only picks the link whose error linkErrorString reports.
constexpr int SerialLinkType = 0;
constexpr int NetLinkType = 1;
// While a reconnect is due during an operation, it is tried again this much later.
constexpr int BusyRetryMs = 200;

// An operation as the service's control protocol names it: the command and its arguments.
QJsonObject change(const char *command, QJsonObject arguments = {})
{
    // The command key goes in last, replacing any "cmd" the arguments held.
    arguments.insert(QStringLiteral("cmd"), QLatin1String(command));
    return arguments;
}

} // namespace

protocoladapter &protocoladapter::getInstance()
{
    // Built on the first call only, with the matrix ID from the settings snapshot.
    static protocoladapter *instance = [] {
        // Unparented: the panels' device lives until the process ends.
        auto *adapter = new protocoladapter;
        adapter->setMatrixId(settingsSnapshot().id);
        return adapter;
    }();
    return *instance;
}

protocoladapter::protocoladapter(QObject *parent) : QObject(parent), builder(new CommandBuilder)
{
    qRegisterMetaType<LinkStatus>();
    // One transport of each kind exists from the start; later opens reuse it.
    for (LinkKind kind : {LinkKind::Serial, LinkKind::Net})
        holdLink(LinkFactory::create(kind, nullptr));
    // Every output starts routed to input 0 until a route reply or a sent table replaces it.
    for (int k = 0; k < CommandBuilder::OutputCount; ++k)
        routeTable.insert(k, 0);
}

protocoladapter::~protocoladapter()
{
    delete builder;
}

void protocoladapter::holdLink(DeviceLink *link)
{
    HeldLink *old = links.value(link->kind(), nullptr);
    // A link of the same kind already held is closed and deleted once control returns to the event
    // loop.
    if (old) {
        old->link()->close();
        old->deleteLater();
    }
    auto *h = new HeldLink(link, this);
    links.insert(link->kind(), h);
    connectHeld(h);
}

void protocoladapter::connectHeld(HeldLink *h)
{
    DeviceLink *link = h->link();
    // Each lambda captures its HeldLink, so the same handlers serve both kinds and know which link
    // spoke.
    connect(link, &DeviceLink::opened, this, [this, h] { onLinkOpened(h); });
    connect(link, &DeviceLink::openFailed, this, [this, h](const QString &r) { onLinkOpenFailed(h, r); });
    connect(link, &DeviceLink::lost, this, [this, h](const QString &r) { onLinkLost(h, r); });
    connect(link, &DeviceLink::bytesReceived, this, [this, h](const QByteArray &b) { onLinkBytes(h, b); });
    connect(h, &HeldLink::retryDue, this, [this, h] { onReconnectDue(h); });
}

bool protocoladapter::isConnected() const { return isUp(LinkKind::Serial) || isUp(LinkKind::Net); }
bool protocoladapter::isNetConnected() const { return isUp(LinkKind::Net); }
bool protocoladapter::isSerialConnected() const { return isUp(LinkKind::Serial); }
bool protocoladapter::isNetLinkUp() const { return isUp(LinkKind::Net); }

QString protocoladapter::linkErrorString() const
{
    // The link is picked by the last open request, not by which link is up; a stored reason wins
    // over the link's own error text.
    const HeldLink &h = held(linkType == NetLinkType ? LinkKind::Net : LinkKind::Serial);
    return h.status.reason.isEmpty() ? h.link()->errorText() : h.status.reason;
}

bool protocoladapter::lastRouteReplyRead() const
{
    return held(commandLink()).routeRead;
}

LinkStatus protocoladapter::linkStatus(LinkKind kind) const
{
    return held(kind).status;
}

LinkKind protocoladapter::commandLink() const
{
    // The last opened link carries commands unless it is down and the other is up; e.g. net opened
    // last and lost while serial is up: serial.
    const LinkKind other = lastOpened == LinkKind::Serial ? LinkKind::Net : LinkKind::Serial;
    if (!isUp(lastOpened) && isUp(other))
        return other;
    return lastOpened;
}

void protocoladapter::setAutoReconnect(bool on)
{
    reconnectEnabled = on;
    if (on)
        return;
    // Turning reconnect off ends any retry under way and shows such links as Lost with their last
    // reason.
    for (HeldLink *h : qAsConst(links)) {
        if (h->status.state == LinkState::Reconnecting) {
            h->stopRetrying();
            setState(*h, LinkState::Lost, h->status.reason);
        }
    }
}

bool protocoladapter::autoReconnect() const
{
    return reconnectEnabled;
}

void protocoladapter::cancelWait()
{
    if (replyWait)
        replyWait->cancel();
}

QString protocoladapter::toHexString(const QByteArray &bytes)
{
    return HexText::toHexString(bytes);
}

// Commands typed with a leading "0" lose it; with matrix ID 0 every capital "D" goes as well.
QString protocoladapter::withIdRules(QString command) const
{
    if (command.startsWith(QLatin1Char('0')))
        command.remove(0, 1);
    // E.g. with ID 0, "0ABD" first loses its leading "0", then its "D", and goes out as "AB".
    if (matrixIdValue == 0)
        command.remove(QLatin1Char('D'), Qt::CaseSensitive);
    return command;
}

QByteArray protocoladapter::withIdRules(QByteArray bytes) const
{
    // The same rules as for text, applied to raw bytes.
    if (bytes.startsWith('0'))
        bytes.remove(0, 1);
    if (matrixIdValue == 0)
        bytes.replace("D", "");
    return bytes;
}

// ---- link state -------------------------------------------------------------------------------

void protocoladapter::setState(HeldLink &h, LinkState state, const QString &reason)
{
    h.status.state = state;
    h.status.reason = reason;
    // Every call emits, even when the state did not change.
    emit linkStateChanged(h.status);
}

bool protocoladapter::openLink(LinkKind kind, const LinkEndpoint &endpoint, int timeoutMs)
{
    HeldLink &h = held(kind);
    DeviceLink *link = h.link();
    // A background retry is stopped and the link closed first, so an earlier attempt cannot answer
    // this one.
    h.stopRetrying();
    link->close();
    h.endpoint = endpoint;
    h.status.target = endpoint.name(kind == LinkKind::Net);
    h.routeRead = false;
    // A fresh open owes no earlier reply and has seen no unasked bytes.
    h.oweReply(0, 0);
    h.unasked = 0;

    bool done = false;
    QString failure;
    LocalWait wait(timeoutMs);
    // These connections live only for this attempt; a signal emitted inside open() already sets
    // done, as a serial open does, and then no wait is started.
    const auto ok = connect(link, &DeviceLink::opened, &wait, [&] { done = true; wait.finish(); });
    const auto bad = connect(link, &DeviceLink::openFailed, &wait, [&](const QString &why) {
        failure = why;
        done = true;
        wait.finish();
    });
    h.status.state = LinkState::Closed; // the handlers of the reconnect stay out of this attempt
    link->open(endpoint);
    if (!done) {
        emit waitStarted(tr("Connecting to %1").arg(h.status.target), timeoutMs);
        // A timeout is the only end that writes its own reason; otherwise failure is what
        // openFailed gave, or empty.
        if (wait.exec() == LocalWait::End::TimedOut)
            failure = tr("no answer within %1 ms").arg(timeoutMs);
        emit waitEnded();
    }
    disconnect(ok);
    disconnect(bad);
    // The result is read from the link itself rather than from done: a failed or timed-out open is
    // closed again and shown as Failed, with the link's own error text when no reason was given.
    if (!link->isOpen()) {
        link->close();
        qCDebug(lcMatrix) << failure;
        setState(h, LinkState::Failed, failure.isEmpty() ? link->errorText() : failure);
        return false;
    }
    // Only a successful open moves command traffic to this kind.
    lastOpened = kind;
    setState(h, LinkState::Up);
    return true;
}

bool protocoladapter::openSerial(const QString &portName, const QString &baud)
{
    linkType = SerialLinkType;
    // A baud text that is not a number gives 0.
    return openLink(LinkKind::Serial, {portName, baud.toInt(nullptr, 10)}, ConnectWaitMs);
}

bool protocoladapter::closeSerial()
{
    HeldLink &serial = held(LinkKind::Serial);
    serial.stopRetrying();
    serial.link()->close();
    serial.routeRead = false;
    setState(serial, LinkState::Closed);
    // The route table is zeroed along with the closed link.
    for (auto it = routeTable.begin(); it != routeTable.end(); ++it)
        it.value() = 0;
    return false;
}

bool protocoladapter::connectNet(const QString &ip, const QString &port)
{
    linkType = NetLinkType;
    // The port is cut to its low 16 bits before the endpoint takes it.
    return openLink(LinkKind::Net, {ip, port.toInt(nullptr, 10) & 0xFFFF}, ConnectWaitMs);
}

bool protocoladapter::disconnectNet()
{
    HeldLink &net = held(LinkKind::Net);
    DeviceLink *link = net.link();
    net.stopRetrying();
    // Only an open link gets the graceful close; the wait ends on closed, on DisconnectWaitMs, or
    // on cancelWait, which reaches it through replyWait meanwhile.
    if (link->isOpen()) {
        LocalWait wait(DisconnectWaitMs);
        const auto closed = connect(link, &DeviceLink::closed, &wait, &LocalWait::finish);
        replyWait = &wait;
        emit waitStarted(tr("Closing the link to %1").arg(net.status.target), DisconnectWaitMs);
        link->closeGracefully();
        wait.exec();
        emit waitEnded();
        replyWait = nullptr;
        disconnect(closed);
    }
    link->close(); // a peer that never confirmed is cut off
    qCDebug(lcMatrix) << "断开成功 XXXXXXXXXXXXXXXXXXXXXXXXXX";
    net.routeRead = false;
    setState(net, LinkState::Closed);
    return false;
}

void protocoladapter::onLinkOpened(HeldLink *h)
{
    if (h->status.state != LinkState::Reconnecting)
        return; // an open the operator asked for: openLink handles it
    h->stopRetrying();
    // The reopened link's status is read again, but the read is queued rather than run here, so
    // doDeferredWork can hold it back while an operation runs.
    h->statusDue = true;
    // Replies owed from before the loss can no longer come.
    h->oweReply(0, 0);
    h->unasked = 0;
    setState(*h, LinkState::Up); // the state change is the console's line: no notice besides
    QTimer::singleShot(0, this, [this] { doDeferredWork(); });
}

void protocoladapter::onLinkOpenFailed(HeldLink *h, const QString &reason)
{
    if (h->status.state != LinkState::Reconnecting)
        return;
    qCDebug(lcMatrix) << "reconnect failed:" << reason;
    h->retrySoon(false);
}

void protocoladapter::onLinkLost(HeldLink *h, const QString &reason)
{
    // Only a link that was up can be lost; a loss reported during an open or after a close is
    // ignored here.
    if (h->status.state != LinkState::Up)
        return;
    h->routeRead = false;
    setState(*h, LinkState::Lost, reason); // the state change carries the reason to the console
    if (awaiting && awaitedLink == h->kind() && replyWait)
        replyWait->finish(); // nothing more can come: no answer
    if (!reconnectEnabled)
        return;
    // Lost is emitted first, then Reconnecting with the same reason, so listeners see both steps.
    setState(*h, LinkState::Reconnecting, reason);
    h->retrySoon(true);
}

void protocoladapter::onReconnectDue(HeldLink *h)
{
    if (h->status.state != LinkState::Reconnecting)
        return;
    if (busy) { // never in the middle of an operation
        h->retryAfter(BusyRetryMs);
        return;
    }
    qCDebug(lcMatrix) << "reconnecting" << h->status.target;
    h->link()->open(h->endpoint); // asynchronous: onLinkOpened or onLinkOpenFailed follows
}

void protocoladapter::doDeferredWork()
{
    if (busy)
        return; // leaveOperation calls again
    // Only one status read starts per call; its own leaveOperation queues the next call, which
    // finds any other link still due.
    for (HeldLink *h : qAsConst(links)) {
        if (h->statusDue && h->isUp()) {
            h->statusDue = false;
            readStatusOn(h->kind());
            return; // the next one after this operation
        }
    }
}

// ---- bytes in --------------------------------------------------------------------------------

void protocoladapter::onLinkBytes(HeldLink *h, const QByteArray &bytes)
{
    // While a step is being written, bytes are held back so that a reply never shows before the
    // echo of its command.
    if (writing)
        heldBack << bytes; // reported once the command that went before it is
    else
        emit dataReceived(bytes);
    QByteArray rest = bytes;
    // What is still owed to a query given up on comes first: it answers that query, not this one.
    const int stale = h->takeOwed(rest.size());
    // E.g. 10 bytes owed and 25 arriving: 10 count as unasked and 15 go on to the awaited reply.
    h->unasked += stale;
    rest.remove(0, stale);
    if (awaiting && awaitedLink == h->kind()) {
        // Only as many bytes as the awaited size still lacks are taken; the surplus counts as
        // unasked. E.g. size 20 with 15 held and 8 arriving: 5 taken, 3 unasked.
        const int room = awaitedSize - replyBuffer.size();
        replyBuffer += rest.left(room);
        rest.remove(0, qMin(room, rest.size()));
        // A full reply ends the wait at once; a partial one restarts the quiet timer, so a reply
        // that stops short ends ReplyQuietMs after its last bytes.
        if (replyWait) {
            if (replyBuffer.size() >= awaitedSize)
                replyWait->finish();
            else
                replyWait->finishAfter(ReplyQuietMs);
        }
    }
    h->unasked += rest.size(); // only counted: nothing unasked is kept
}

void protocoladapter::releaseHeldBack()
{
    // Copied and cleared before emitting, so bytes held back by a slot land in a fresh list rather
    // than the one being walked.
    const QList<QByteArray> bytes = heldBack;
    heldBack.clear();
    for (const QByteArray &b : bytes)
        emit dataReceived(b);
}

void protocoladapter::dropUnasked(HeldLink &h, const QString &before)
{
    if (h.unasked == 0)
        return;
    // Reported once as a count before the named command, then the count starts again at zero.
    emit linkNotice(tr("%1 bytes the device sent unasked dropped before %2").arg(h.unasked).arg(before));
    h.unasked = 0;
}

// ---- bytes out -------------------------------------------------------------------------------

protocoladapter::Step protocoladapter::textStep(QString command) const
{
    command = withIdRules(command);
    // Text commands follow the ID rules, go out in the local 8-bit encoding, echo as the rewritten
    // text and take no pause.
    return {command.toLocal8Bit(), command, 0};
}

protocoladapter::Step protocoladapter::frameStep(const QByteArray &frame, int pauseMs) const
{
    // Frames echo as hex.
    return {frame, toHexString(frame), pauseMs};
}

bool protocoladapter::enterOperation(const QList<Step> &steps)
{
    // The nested loops of the waits can call in again while busy is set; such a caller is refused
    // with one sendFailed per step and nothing is written.
    if (!busy) {
        busy = true;
        return true;
    }
    for (const Step &step : steps)
        emit sendFailed(step.echo, tr("busy: another command is still under way"));
    return false;
}

void protocoladapter::leaveOperation()
{
    busy = false;
    // Deferred work is queued for the event loop, so it never runs inside the operation that is
    // just ending.
    QTimer::singleShot(0, this, [this] { doDeferredWork(); });
    emit idle();
}

QString protocoladapter::whyNotUp(LinkKind kind) const
{
    const LinkStatus &st = held(kind).status;
    switch (st.state) {
    case LinkState::Lost:
    case LinkState::Reconnecting:
        return tr("the link to %1 was lost: %2").arg(st.target, st.reason);
    case LinkState::Failed:
        return tr("the link to %1 could not be opened: %2").arg(st.target, st.reason);
    default:
        return tr("no link is open");
    }
}

bool protocoladapter::writeStep(LinkKind kind, const Step &step, QString &reason)
{
    HeldLink &h = held(kind);
    // A link down before the write gives the state-based reason; a refused write on an up link
    // gives the link's own error text.
    if (!h.isUp() || !h.link()->write(step.bytes)) {
        reason = h.isUp() ? h.link()->errorText() : whyNotUp(kind);
        return false;
    }
    // The next step waits until this one's bytes have left, and a link lost meanwhile turns the
    // written step into a failure.
    waitForDrain(h);
    if (!h.isUp()) {
        reason = whyNotUp(kind);
        return false;
    }
    return true;
}

void protocoladapter::waitForDrain(HeldLink &h)
{
    if (h.link()->pendingBytes() == 0)
        return;
    LocalWait wait(WriteWaitMs);
    // Ends on drained, on lost, or after WriteWaitMs, whichever comes first.
    const auto drained = connect(h.link(), &DeviceLink::drained, &wait, &LocalWait::finish);
    const auto lost = connect(h.link(), &DeviceLink::lost, &wait, &LocalWait::finish);
    wait.exec();
    disconnect(drained);
    disconnect(lost);
}

bool protocoladapter::runSteps(LinkKind kind, const QList<Step> &steps)
{
    for (int i = 0; i < steps.size(); ++i) {
        QString reason;
        // writing covers only the write and its drain, which is when onLinkBytes holds bytes back.
        writing = true;
        const bool written = writeStep(kind, steps.at(i), reason);
        writing = false;
        if (!written) {
            releaseHeldBack();
            // The failed step and each step after it get a sendFailed with the same reason; e.g.
            // three steps failing at the second give two signals.
            for (int j = i; j < steps.size(); ++j)
                emit sendFailed(steps.at(j).echo, reason);
            return false;
        }
        emit bytesSent(steps.at(i).bytes);
        emit sendData(steps.at(i).echo);
        releaseHeldBack(); // a reply is never reported before the command that asked for it
        // The pause follows every step, the last one included.
        pause(steps.at(i).pauseMs);
    }
    return true;
}

bool protocoladapter::sendSteps(const QList<Step> &steps)
{
    if (!enterOperation(steps))
        return false;
    const bool sent = runSteps(commandLink(), steps);
    leaveOperation();
    return sent;
}

// The device is paced by these pauses: they never end early, whatever the event loop does.
void protocoladapter::pause(int ms)
{
    if (ms <= 0)
        return;
    emit waitStarted(tr("Pause between commands"), ms);
    QElapsedTimer clock;
    clock.start();
    // Each round waits only what the clock says is still left, so however early one wait returns,
    // the whole pause lasts at least ms.
    for (qint64 left = ms; left > 0; left = ms - clock.elapsed()) {
        LocalWait wait(static_cast<int>(left));
        wait.exec();
    }
    emit waitEnded();
}

// ---- replies ---------------------------------------------------------------------------------

int protocoladapter::replyWaitMs(LinkKind kind, bool statusQuery) const
{
    // Serial has one wait for every reply; the network waits differ for status queries and other
    // replies.
    if (kind == LinkKind::Serial)
        return SerialReadWaitMs;
    return statusQuery ? NetStatusWaitMs : NetReadWaitMs;
}

QByteArray protocoladapter::exchange(LinkKind kind, const Step &query, int size, int waitMs, const QString &what)
{
    HeldLink &h = held(kind);
    // Unasked bytes are reported before the query, so they are not taken as its answer.
    dropUnasked(h, query.echo);
    // The buffer and the awaited fields are set before writing, because the reply can arrive
    // during the write's drain wait.
    replyBuffer.clear();
    awaiting = true;
    awaitedLink = kind;
    awaitedSize = size;
    // A failed write leaves nothing to wait for; the empty result is what callers test.
    if (!runSteps(kind, {query})) {
        awaiting = false;
        return QByteArray();
    }
    const QByteArray reply = awaitReply(h, size, waitMs, what);
    awaiting = false;
    if (!reply.isEmpty())
        qCDebug(lcMatrix) << "in    " << reply.toHex();
    return reply;
}

QByteArray protocoladapter::awaitReply(HeldLink &h, int size, int waitMs, const QString &what)
{
    // A reply that came complete during the write, or a link already down, returns without a wait.
    if (replyBuffer.size() >= size || !h.isUp())
        return replyBuffer;
    LocalWait wait(waitMs);
    // replyWait lets onLinkBytes, onLinkLost and cancelWait reach this wait; it is cleared before
    // the local wait goes out of scope.
    replyWait = &wait;
    if (!replyBuffer.isEmpty())
        wait.finishAfter(ReplyQuietMs);
    emit waitStarted(what, waitMs);
    QElapsedTimer clock;
    clock.start();
    const LocalWait::End end = wait.exec();
    emit waitEnded();
    replyWait = nullptr;
    // An answer the operator stopped waiting for may still come within its own time: it must not
    // be read as the next query's answer.
    if (end == LocalWait::End::Cancelled && replyBuffer.isEmpty() && h.isUp())
        h.oweReply(size, waitMs - int(clock.elapsed()));
    return replyBuffer;
}

bool protocoladapter::readStatus()
{
    return readStatusOn(commandLink());
}

bool protocoladapter::readRoutes()
{
    const Step query = frameStep(builder->statusQueryFrame(CommandBuilder::RouteQuery), 0);
    if (!enterOperation({query}))
        return false;
    // The query built above only serves enterOperation's refusal message; readRouteReply builds
    // and sends its own.
    const bool read = isUp(commandLink()) && readRouteReply(commandLink());
    leaveOperation();
    return read;
}

bool protocoladapter::readStatusOn(LinkKind kind)
{
    const Step extra = frameStep(builder->statusQueryFrame(CommandBuilder::ExtraQuery), 0);
    if (!enterOperation({extra}))
        return false;
    if (!isUp(kind)) {
        // A link found down still leaves the operation, so busy is cleared.
        leaveOperation();
        return false;
    }
    // The three status blocks are read in turn on the same link: model, routes, then the extra
    // block; a failed model read does not stop the route read.
    readModelReply(kind);
    const bool routesRead = readRouteReply(kind);
    // The third block is read only to take it off the link.
    const QByteArray reply = exchange(kind, extra, DeviceReply::ExtraReplySize, replyWaitMs(kind, true), tr("Waiting for the device's status"));
    const QString problem = DeviceReply::statusProblem(reply, CommandBuilder::ExtraQuery, DeviceReply::ExtraReplySize);
    // A notice is held back once the link is down, since the loss has its own report.
    if (!problem.isEmpty() && isUp(kind))
        emit linkNotice(tr("status reply %1 not used: %2").arg(QStringLiteral("83"), problem));
    leaveOperation();
    return routesRead;
}

bool protocoladapter::readModelReply(LinkKind kind)
{
    const Step query = frameStep(builder->statusQueryFrame(CommandBuilder::ModelQuery), 0);
    const QByteArray r = exchange(kind, query, DeviceReply::ModelReplySize, replyWaitMs(kind, true), tr("Waiting for the device's status"));
    const QString problem = DeviceReply::statusProblem(r, CommandBuilder::ModelQuery, DeviceReply::ModelReplySize);
    if (!problem.isEmpty()) {
        if (isUp(kind))
            emit linkNotice(tr("status reply %1 not used: %2").arg(QStringLiteral("81"), problem));
        return false;
    }
    // The mask taken from the model reply is the one sendTurn starts from.
    turnMask = DeviceReply::turnMask(r);
    qCDebug(lcMatrix) << "12345:   " << QStringLiteral("%1").arg(turnMask, 16, 2, QLatin1Char('0'));
    emit onreceive(DeviceReply::wallLayout(r));
    return true;
}

bool protocoladapter::readRouteReply(LinkKind kind)
{
    const Step query = frameStep(builder->statusQueryFrame(CommandBuilder::RouteQuery), 0);
    const QByteArray r = exchange(kind, query, DeviceReply::RouteReplySize, replyWaitMs(kind, true), tr("Waiting for the device's status"));
    const QString problem = DeviceReply::statusProblem(r, CommandBuilder::RouteQuery, DeviceReply::RouteReplySize);
    HeldLink &h = held(kind);
    // Records whether this link's last route reply was usable; lastRouteReplyRead reports it for
    // the command link.
    h.routeRead = problem.isEmpty();
    if (!h.routeRead) {
        if (isUp(kind))
            emit linkNotice(tr("status reply %1 not used: %2").arg(QStringLiteral("82"), problem));
        return false;
    }
    // Only a usable reply replaces the table; it is emitted with true here, where sendRoutes emits
    // false.
    routeTable = DeviceReply::routeTable(r);
    emit routeTableChanged(routeTable, true);
    return true;
}

QString protocoladapter::queryNetCard()
{
    const Step query = textStep(builder->netCardQueryCommand());
    if (!enterOperation({query}))
        return QString();
    const LinkKind kind = commandLink();
    const QByteArray reply = exchange(kind, query, NetCardReplySize, replyWaitMs(kind, false),
                                      tr("Waiting for the network card's answer"));
    leaveOperation();
    // The text ends at the first zero byte, if any; the rest of the fixed-size buffer is dropped.
    const int end = reply.indexOf('\0');
    const QString text = QString::fromLatin1(end < 0 ? reply : reply.left(end));
    const QString problem = DeviceReply::cardProblem(text);
    if (!problem.isEmpty() && isUp(kind))
        emit linkNotice(tr("network card reply not used: %1").arg(problem));
    // The text is returned even when it fails the check; only the notice says so.
    return text;
}

// ---- command operations ----------------------------------------------------------------------

QJsonObject protocoladapter::routeChange(const QMap<int, int> &routes)
{
    QJsonObject table;
    for (auto it = routes.cbegin(); it != routes.cend(); ++it)
        table.insert(QString::number(it.key() + 1), it.value() + 1);
    return change("route", {{QStringLiteral("table"), table}});
}

bool protocoladapter::told(const QJsonObject &change, bool sent)
{
    // Each operation announces its change together with whether it went out.
    emit changeSent(change, sent);
    return sent;
}

bool protocoladapter::sendCommand(QString command)
{
    return told(change("send", {{QStringLiteral("text"), command}}), sendSteps({textStep(command)}));
}

bool protocoladapter::sendBytes(const QByteArray &bytes)
{
    const QByteArray out = withIdRules(bytes);
    // Every byte as one character, zeros included: the console shows it as the hex it was typed.
    return told(change("send-hex", {{QStringLiteral("hex"), toHexString(bytes)}}),
                sendSteps({{out, QString::fromLatin1(out.constData(), out.size()), 0}}));
}

QList<protocoladapter::Step> protocoladapter::matrixSelectSteps() const
{
    // The matrix-select frame is only needed after wall settings left the device in the splice
    // group.
    if (!spliceMode)
        return {};
    return {frameStep(builder->matrixSelectFrame(), FramePauseMs)};
}

// The route table changes only once its frame went out, so it always holds what the device got.
bool protocoladapter::sendRoutes(const QMap<int, int> &table, int pauseAfterMs)
{
    // The select frame, when due, goes first, then the route table frame with the given pause.
    const QList<Step> steps = matrixSelectSteps() << frameStep(builder->routeTableFrame(table), pauseAfterMs);
    if (!sendSteps(steps))
        return false;
    routeTable = table;
    // The route frame leaves the device in the matrix group, so the next routes need no select
    // frame.
    spliceMode = false;
    emit routeTableChanged(routeTable, false);
    return true;
}

bool protocoladapter::switchToOutputs(int input, const QStringList &outputs)
{
    QMap<int, int> table = routeTable;
    for (int k = 0; k < CommandBuilder::OutputCount; ++k) {
        // Outputs come 1-based as text; e.g. input 2 with outputs "1" and "3" sets table[0] and
        // table[2] to 2, and names outside 1 to OutputCount change nothing.
        if (outputs.contains(QString::number(k + 1), Qt::CaseSensitive))
            table[k] = input;
    }
    QJsonArray numbers;
    for (const QString &output : outputs)
        numbers << output.toInt();
    return told(change("route", {{QStringLiteral("input"), input + 1}, {QStringLiteral("outputs"), numbers}}), sendRoutes(table, 0));
}

bool protocoladapter::switchOneByOne()
{
    QMap<int, int> table = routeTable;
    // Output k gets input k for the first OneByOneCount outputs; the others keep their routes.
    for (int k = 0; k < DeviceFacts::OneByOneCount; ++k)
        table[k] = k;
    return told(change("one-by-one"), sendRoutes(table, FramePauseMs));
}

bool protocoladapter::switchRoutes(const QMap<int, int> &wanted)
{
    QMap<int, int> table = routeTable;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        // Keys outside the current table are skipped, so the table sent holds no route for an
        // unknown output, though routeChange still lists it.
        if (table.contains(it.key()))
            table[it.key()] = it.value();
    }
    return told(routeChange(wanted), sendRoutes(table, 0));
}

bool protocoladapter::setNetCard(const QString &ip, const QString &mask, const QString &gateway)
{
    return told(change("netcard.set", {{QStringLiteral("ip"), ip}, {QStringLiteral("mask"), mask}, {QStringLiteral("gateway"), gateway}}),
                sendSteps({textStep(builder->netCardSetCommand(QStringLiteral("%1.%2.%3").arg(ip, mask, gateway)))}));
}

bool protocoladapter::resetNetCard()
{
    return told(change("netcard.reset"), sendSteps({textStep(builder->netCardResetCommand())}));
}

bool protocoladapter::setResolution(int index)
{
    return told(change("resolution", {{QStringLiteral("index"), index}}),
                sendSteps({frameStep(builder->resolutionFrame(index), FramePauseMs)}));
}

// Wall settings go out in the splice group, which the next routes must leave again.
bool protocoladapter::sendSpliceSteps(const QList<Step> &steps)
{
    // The splice-select frame goes first; spliceMode is set only once the whole list went out.
    if (!sendSteps(QList<Step>{frameStep(builder->spliceSelectFrame(), FramePauseMs)} << steps))
        return false;
    spliceMode = true;
    return true;
}

bool protocoladapter::setInputSignal(int hdmi)
{
    return told(change("input-signal", {{QStringLiteral("input"), hdmi}}),
                sendSpliceSteps({frameStep(builder->inputSignalFrame(hdmi), FramePauseMs)}));
}

bool protocoladapter::selectDpSignal()
{
    return told(change("input-signal", {{QStringLiteral("input"), QStringLiteral("dp")}}),
                sendSpliceSteps({frameStep(builder->dpSignalFrame(), FramePauseMs)}));
}

bool protocoladapter::setSpliceModel(int row, int column, int rowGap, int columnGap)
{
    const bool sent = sendSpliceSteps({frameStep(builder->spliceModelFrame(row, column, rowGap, columnGap), FramePauseMs)});
    // wallSent follows only a wall that went out, while told reports either outcome.
    if (sent)
        emit wallSent(matrixStatus{row, column, rowGap, columnGap});
    return told(change("wall", {{QStringLiteral("rows"), row}, {QStringLiteral("columns"), column},
                                {QStringLiteral("rowGap"), rowGap}, {QStringLiteral("columnGap"), columnGap}}),
                sent);
}

bool protocoladapter::setSpliceAddressOpen(bool open)
{
    return told(change("address", {{QStringLiteral("open"), open}}),
                sendSteps({frameStep(builder->addressDisplayFrame(open), FramePauseMs)}));
}

// The turn mask changes only once its frame went out.
bool protocoladapter::sendTurn(bool turn, int physical, int software)
{
    // mask is a copy handed to the builder; only when the frame was sent is it stored back into
    // turnMask.
    int mask = turnMask;
    const bool sent = sendSteps({frameStep(builder->spliceAddressFrame(turn, physical, software, mask), FramePauseMs)});
    if (sent)
        turnMask = mask;
    return told(change("turn", {{QStringLiteral("physical"), physical}, {QStringLiteral("software"), software},
                                {QStringLiteral("turned"), turn}}),
                sent);
}

bool protocoladapter::spliceAddrDone(int physical, int software)
{
    return sendTurn(false, physical, software);
}

bool protocoladapter::spliceAddrTurn(int physical, int software)
{
    return sendTurn(true, physical, software);
}

bool protocoladapter::switchAudio(int value)
{
    return told(change("audio", {{QStringLiteral("audio"), value}}), sendSteps({frameStep(builder->audioFrame(value), FramePauseMs)}));
}
