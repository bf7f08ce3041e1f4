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
#include <QTimer>

namespace {

constexpr int SerialLinkType = 0;
constexpr int NetLinkType = 1;
constexpr int ModelReplySize = 12;
constexpr int RouteReplySize = 14;
constexpr int ExtraReplySize = 24;
constexpr int ModelOffset = 6;
constexpr int ColumnGapOffset = 7;
constexpr int RowGapOffset = 8;
constexpr int MaskHighOffset = 9;
constexpr int MaskLowOffset = 10;
constexpr int RoutesOffset = 5;
constexpr int OneByOneOutputs = 4;
// While a reconnect is due during an operation, it is tried again this much later.
constexpr int BusyRetryMs = 200;

// Commands typed with a leading "0" lose it; with matrix ID 0 every capital "D" goes as well.
QString withIdRules(QString command)
{
    if (command.startsWith(QLatin1Char('0')))
        command.remove(0, 1);
    if (settingsSnapshot().id == 0)
        command.remove(QLatin1Char('D'), Qt::CaseSensitive);
    return command;
}

QByteArray withIdRules(QByteArray bytes)
{
    if (bytes.startsWith('0'))
        bytes.remove(0, 1);
    if (settingsSnapshot().id == 0)
        bytes.replace("D", "");
    return bytes;
}

} // namespace

protocoladapter &protocoladapter::getInstance()
{
    static protocoladapter instance;
    return instance;
}

protocoladapter::protocoladapter() : builder(new CommandBuilder)
{
    qRegisterMetaType<LinkStatus>();
    setUpSlot(serial, LinkKind::Serial);
    setUpSlot(net, LinkKind::Net);
    for (int k = 0; k < CommandBuilder::OutputCount; ++k)
        routeTable.insert(k, 0);
}

// The links and the builder live until the process ends.
protocoladapter::~protocoladapter() = default;

void protocoladapter::setUpSlot(Slot &s, LinkKind kind)
{
    // Unparented, like the adapter's other parts: they live until the process ends.
    s.link = LinkFactory::create(kind, nullptr);
    s.status.kind = kind;
    s.retry = new QTimer;
    s.retry->setSingleShot(true);
    DeviceLink *link = s.link;
    connect(link, &DeviceLink::opened, this, [this, link] { onLinkOpened(link); });
    connect(link, &DeviceLink::openFailed, this, [this, link](const QString &r) { onLinkOpenFailed(link, r); });
    connect(link, &DeviceLink::lost, this, [this, link](const QString &r) { onLinkLost(link, r); });
    connect(link, &DeviceLink::bytesReceived, this, [this, link](const QByteArray &b) { onLinkBytes(link, b); });
    connect(s.retry, &QTimer::timeout, this, [this, kind] { onReconnectTimer(kind); });
}

bool protocoladapter::isConnected() const { return isUp(LinkKind::Serial) || isUp(LinkKind::Net); }
bool protocoladapter::isNetConnected() const { return isUp(LinkKind::Net); }
bool protocoladapter::isSerialConnected() const { return isUp(LinkKind::Serial); }
bool protocoladapter::isNetLinkUp() const { return isUp(LinkKind::Net); }

QString protocoladapter::linkErrorString() const
{
    const Slot &s = slot(linkType == NetLinkType ? LinkKind::Net : LinkKind::Serial);
    return s.status.reason.isEmpty() ? s.link->errorText() : s.status.reason;
}

bool protocoladapter::lastRouteReplyRead() const
{
    return slot(commandLink()).routeRead;
}

LinkStatus protocoladapter::linkStatus(LinkKind kind) const
{
    return slot(kind).status;
}

LinkKind protocoladapter::commandLink() const
{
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
    for (Slot *s : {&serial, &net}) {
        if (s->status.state == LinkState::Reconnecting) {
            stopReconnect(*s);
            setState(*s, LinkState::Lost, s->status.reason);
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

// ---- link state -------------------------------------------------------------------------------

void protocoladapter::setState(Slot &s, LinkState state, const QString &reason)
{
    s.status.state = state;
    s.status.reason = reason;
    emit linkStateChanged(s.status);
}

bool protocoladapter::openLink(LinkKind kind, const LinkEndpoint &endpoint, int timeoutMs)
{
    Slot &s = slot(kind);
    stopReconnect(s);
    s.link->close();
    s.endpoint = endpoint;
    s.status.target = endpoint.name(kind == LinkKind::Net);
    s.routeRead = false;
    s.unasked = 0;

    bool done = false;
    QString failure;
    LocalWait wait(timeoutMs);
    const auto ok = connect(s.link, &DeviceLink::opened, &wait, [&] { done = true; wait.finish(); });
    const auto bad = connect(s.link, &DeviceLink::openFailed, &wait, [&](const QString &why) {
        failure = why;
        done = true;
        wait.finish();
    });
    s.status.state = LinkState::Closed; // the handlers of the reconnect stay out of this attempt
    s.link->open(endpoint);
    if (!done) {
        emit waitStarted(tr("Connecting to %1").arg(s.status.target), timeoutMs);
        if (wait.exec() == LocalWait::End::TimedOut)
            failure = tr("no answer within %1 ms").arg(timeoutMs);
        emit waitEnded();
    }
    disconnect(ok);
    disconnect(bad);
    if (!s.link->isOpen()) {
        s.link->close();
        qCDebug(lcMatrix) << failure;
        setState(s, LinkState::Failed, failure.isEmpty() ? s.link->errorText() : failure);
        return false;
    }
    lastOpened = kind;
    setState(s, LinkState::Up);
    return true;
}

bool protocoladapter::openSerial(const QString &portName, const QString &baud)
{
    linkType = SerialLinkType;
    return openLink(LinkKind::Serial, {portName, baud.toInt(nullptr, 10)}, ConnectWaitMs);
}

bool protocoladapter::closeSerial()
{
    stopReconnect(serial);
    serial.link->close();
    serial.routeRead = false;
    setState(serial, LinkState::Closed);
    for (auto it = routeTable.begin(); it != routeTable.end(); ++it)
        it.value() = 0;
    return false;
}

bool protocoladapter::connectNet(const QString &ip, const QString &port)
{
    linkType = NetLinkType;
    return openLink(LinkKind::Net, {ip, port.toInt(nullptr, 10) & 0xFFFF}, ConnectWaitMs);
}

bool protocoladapter::disconnectNet()
{
    stopReconnect(net);
    if (net.link->isOpen()) {
        LocalWait wait(DisconnectWaitMs);
        const auto closed = connect(net.link, &DeviceLink::closed, &wait, &LocalWait::finish);
        replyWait = &wait;
        emit waitStarted(tr("Closing the link to %1").arg(net.status.target), DisconnectWaitMs);
        net.link->closeGracefully();
        wait.exec();
        emit waitEnded();
        replyWait = nullptr;
        disconnect(closed);
    }
    net.link->close(); // a peer that never confirmed is cut off
    qCDebug(lcMatrix) << "断开成功 XXXXXXXXXXXXXXXXXXXXXXXXXX";
    net.routeRead = false;
    setState(net, LinkState::Closed);
    return false;
}

void protocoladapter::onLinkOpened(DeviceLink *link)
{
    Slot &s = slotOf(link);
    if (s.status.state != LinkState::Reconnecting)
        return; // an open the operator asked for: openLink handles it
    s.retryDelayMs = ReconnectFirstMs;
    s.statusDue = true;
    s.unasked = 0;
    setState(s, LinkState::Up); // the state change is the console's line: no notice besides
    QTimer::singleShot(0, this, [this] { doDeferredWork(); });
}

void protocoladapter::onLinkOpenFailed(DeviceLink *link, const QString &reason)
{
    Slot &s = slotOf(link);
    if (s.status.state != LinkState::Reconnecting)
        return;
    qCDebug(lcMatrix) << "reconnect failed:" << reason;
    scheduleReconnect(s);
}

void protocoladapter::onLinkLost(DeviceLink *link, const QString &reason)
{
    Slot &s = slotOf(link);
    if (s.status.state != LinkState::Up)
        return;
    s.routeRead = false;
    setState(s, LinkState::Lost, reason); // the state change carries the reason to the console
    if (awaiting && awaitedLink == s.status.kind && replyWait)
        replyWait->finish(); // nothing more can come: no answer
    if (!reconnectEnabled)
        return;
    s.retryDelayMs = ReconnectFirstMs;
    setState(s, LinkState::Reconnecting, reason);
    s.retry->start(s.retryDelayMs);
}

void protocoladapter::stopReconnect(Slot &s)
{
    s.retry->stop();
    s.statusDue = false;
    s.retryDelayMs = ReconnectFirstMs;
}

void protocoladapter::scheduleReconnect(Slot &s)
{
    s.retryDelayMs = qMin(s.retryDelayMs * 2, int(ReconnectLongestMs));
    s.retry->start(s.retryDelayMs);
}

void protocoladapter::onReconnectTimer(LinkKind kind)
{
    Slot &s = slot(kind);
    if (s.status.state != LinkState::Reconnecting)
        return;
    if (busy) { // never in the middle of an operation
        s.retry->start(BusyRetryMs);
        return;
    }
    qCDebug(lcMatrix) << "reconnecting" << s.status.target;
    s.link->open(s.endpoint); // asynchronous: onLinkOpened or onLinkOpenFailed follows
}

void protocoladapter::doDeferredWork()
{
    if (busy)
        return; // leaveOperation calls again
    for (Slot *s : {&serial, &net}) {
        if (s->statusDue && s->status.state == LinkState::Up) {
            s->statusDue = false;
            readStatusOn(s->status.kind);
            return; // the next one after this operation
        }
    }
}

// ---- bytes in --------------------------------------------------------------------------------

void protocoladapter::onLinkBytes(DeviceLink *link, const QByteArray &bytes)
{
    emit dataReceived(bytes);
    Slot &s = slotOf(link);
    QByteArray rest = bytes;
    if (awaiting && awaitedLink == s.status.kind) {
        const int room = awaitedSize - replyBuffer.size();
        replyBuffer += rest.left(room);
        rest.remove(0, qMin(room, rest.size()));
        if (replyWait) {
            if (replyBuffer.size() >= awaitedSize)
                replyWait->finish();
            else
                replyWait->finishAfter(ReplyQuietMs);
        }
    }
    s.unasked += rest.size(); // only counted: nothing unasked is kept
}

void protocoladapter::dropUnasked(Slot &s, const QString &before)
{
    if (s.unasked == 0)
        return;
    emit linkNotice(tr("%1 bytes the device sent unasked dropped before %2").arg(s.unasked).arg(before));
    s.unasked = 0;
}

// ---- bytes out -------------------------------------------------------------------------------

protocoladapter::Step protocoladapter::textStep(QString command) const
{
    command = withIdRules(command);
    return {command.toLocal8Bit(), command, 0};
}

protocoladapter::Step protocoladapter::frameStep(const QByteArray &frame, int pauseMs) const
{
    return {frame, toHexString(frame), pauseMs};
}

bool protocoladapter::enterOperation(const QList<Step> &steps)
{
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
    QTimer::singleShot(0, this, [this] { doDeferredWork(); });
}

QString protocoladapter::whyNotUp(LinkKind kind) const
{
    const LinkStatus &st = slot(kind).status;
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
    Slot &s = slot(kind);
    if (!isUp(kind) || !s.link->write(step.bytes)) {
        reason = isUp(kind) ? s.link->errorText() : whyNotUp(kind);
        return false;
    }
    if (s.link->pendingBytes() > 0) {
        LocalWait wait(WriteWaitMs);
        const auto drained = connect(s.link, &DeviceLink::drained, &wait, &LocalWait::finish);
        const auto lost = connect(s.link, &DeviceLink::lost, &wait, &LocalWait::finish);
        wait.exec();
        disconnect(drained);
        disconnect(lost);
    }
    if (!isUp(kind)) {
        reason = whyNotUp(kind);
        return false;
    }
    return true;
}

bool protocoladapter::runSteps(LinkKind kind, const QList<Step> &steps)
{
    for (int i = 0; i < steps.size(); ++i) {
        QString reason;
        if (!writeStep(kind, steps.at(i), reason)) {
            for (int j = i; j < steps.size(); ++j)
                emit sendFailed(steps.at(j).echo, reason);
            return false;
        }
        emit sendData(steps.at(i).echo);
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
    for (qint64 left = ms; left > 0; left = ms - clock.elapsed()) {
        LocalWait wait(static_cast<int>(left));
        wait.exec();
    }
    emit waitEnded();
}

// ---- replies ---------------------------------------------------------------------------------

int protocoladapter::replyWaitMs(LinkKind kind, bool statusQuery) const
{
    if (kind == LinkKind::Serial)
        return SerialReadWaitMs;
    return statusQuery ? NetStatusWaitMs : NetReadWaitMs;
}

QByteArray protocoladapter::exchange(LinkKind kind, const Step &query, int size, int waitMs, const QString &what)
{
    dropUnasked(slot(kind), query.echo);
    replyBuffer.clear();
    awaiting = true;
    awaitedLink = kind;
    awaitedSize = size;
    if (!runSteps(kind, {query})) {
        awaiting = false;
        return QByteArray();
    }
    if (replyBuffer.size() < size && isUp(kind)) {
        LocalWait wait(waitMs);
        replyWait = &wait;
        if (!replyBuffer.isEmpty())
            wait.finishAfter(ReplyQuietMs);
        emit waitStarted(what, waitMs);
        wait.exec();
        emit waitEnded();
        replyWait = nullptr;
    }
    awaiting = false;
    if (!replyBuffer.isEmpty())
        qCDebug(lcMatrix) << "in    " << replyBuffer.toHex();
    return replyBuffer;
}

void protocoladapter::readStatus()
{
    readStatusOn(commandLink());
}

void protocoladapter::readStatusOn(LinkKind kind)
{
    const Step extra = frameStep(builder->statusQueryFrame(CommandBuilder::ExtraQuery), 0);
    if (!enterOperation({extra}))
        return;
    if (!isUp(kind)) {
        leaveOperation();
        return;
    }
    readModelReply(kind);
    readRouteReply(kind);
    // The third block is read only to take it off the link.
    const QByteArray reply = exchange(kind, extra, ExtraReplySize, replyWaitMs(kind, true), tr("Waiting for the device's status"));
    const QString problem = DeviceReply::statusProblem(reply, CommandBuilder::ExtraQuery, ExtraReplySize);
    if (!problem.isEmpty() && isUp(kind))
        emit linkNotice(tr("status reply %1 not used: %2").arg(QStringLiteral("83"), problem));
    leaveOperation();
}

bool protocoladapter::readModelReply(LinkKind kind)
{
    const Step query = frameStep(builder->statusQueryFrame(CommandBuilder::ModelQuery), 0);
    const QByteArray r = exchange(kind, query, ModelReplySize, replyWaitMs(kind, true), tr("Waiting for the device's status"));
    const QString problem = DeviceReply::statusProblem(r, CommandBuilder::ModelQuery, ModelReplySize);
    if (!problem.isEmpty()) {
        if (isUp(kind))
            emit linkNotice(tr("status reply %1 not used: %2").arg(QStringLiteral("81"), problem));
        return false;
    }
    const auto at = [&r](int i) { return static_cast<quint8>(r.at(i)); };
    const int model = at(ModelOffset);
    const int mask = at(MaskHighOffset) * 256 + at(MaskLowOffset);
    qCDebug(lcMatrix) << "12345:   " << QStringLiteral("%1").arg(mask, 16, 2, QLatin1Char('0'));
    turnMask = mask;
    matrixStatus status;
    status.row = model % 16;
    status.column = model / 16;
    status.rowGap = at(RowGapOffset);
    status.columnGap = at(ColumnGapOffset);
    emit onreceive(status);
    return true;
}

bool protocoladapter::readRouteReply(LinkKind kind)
{
    const Step query = frameStep(builder->statusQueryFrame(CommandBuilder::RouteQuery), 0);
    const QByteArray r = exchange(kind, query, RouteReplySize, replyWaitMs(kind, true), tr("Waiting for the device's status"));
    const QString problem = DeviceReply::statusProblem(r, CommandBuilder::RouteQuery, RouteReplySize);
    Slot &s = slot(kind);
    s.routeRead = problem.isEmpty();
    if (!s.routeRead) {
        if (isUp(kind))
            emit linkNotice(tr("status reply %1 not used: %2").arg(QStringLiteral("82"), problem));
        return false;
    }
    for (int i = 0; i < CommandBuilder::OutputCount / 2; ++i) {
        const int b = static_cast<quint8>(r.at(RoutesOffset + i));
        routeTable[2 * i] = b % 16;
        routeTable[2 * i + 1] = b / 16;
    }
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
    const int end = reply.indexOf('\0');
    const QString text = QString::fromLatin1(end < 0 ? reply : reply.left(end));
    const QString problem = DeviceReply::cardProblem(text);
    if (!problem.isEmpty() && isUp(kind))
        emit linkNotice(tr("network card reply not used: %1").arg(problem));
    return text;
}

// ---- command operations ----------------------------------------------------------------------

void protocoladapter::sendCommand(QString command)
{
    sendSteps({textStep(command)});
}

void protocoladapter::sendBytes(const QByteArray &bytes)
{
    const QByteArray out = withIdRules(bytes);
    // Every byte as one character, zeros included: the console shows it as the hex it was typed.
    sendSteps({{out, QString::fromLatin1(out.constData(), out.size()), 0}});
}

QList<protocoladapter::Step> protocoladapter::matrixSelectSteps() const
{
    if (!spliceMode)
        return {};
    return {frameStep(builder->matrixSelectFrame(), FramePauseMs)};
}

// The route table changes only once its frame went out, so it always holds what the device got.
bool protocoladapter::sendRoutes(const QMap<int, int> &table, int pauseAfterMs)
{
    const QList<Step> steps = matrixSelectSteps() << frameStep(builder->routeTableFrame(table), pauseAfterMs);
    if (!sendSteps(steps))
        return false;
    routeTable = table;
    spliceMode = false;
    emit routeTableChanged(routeTable, false);
    return true;
}

void protocoladapter::switchToOutputs(int input, const QStringList &outputs)
{
    QMap<int, int> table = routeTable;
    for (int k = 0; k < CommandBuilder::OutputCount; ++k) {
        if (outputs.contains(QString::number(k + 1), Qt::CaseSensitive))
            table[k] = input;
    }
    sendRoutes(table, 0);
}

void protocoladapter::switchOneByOne()
{
    QMap<int, int> table = routeTable;
    for (int k = 0; k < OneByOneOutputs; ++k)
        table[k] = k;
    sendRoutes(table, FramePauseMs);
}

void protocoladapter::switchRoutes(const QMap<int, int> &wanted)
{
    QMap<int, int> table = routeTable;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        if (table.contains(it.key()))
            table[it.key()] = it.value();
    }
    sendRoutes(table, 0);
}

void protocoladapter::setNetCard(const QString &ip, const QString &mask, const QString &gateway)
{
    sendSteps({textStep(builder->netCardSetCommand(QStringLiteral("%1.%2.%3").arg(ip, mask, gateway)))});
}

void protocoladapter::resetNetCard()
{
    sendSteps({textStep(builder->netCardResetCommand())});
}

void protocoladapter::setResolution(int index)
{
    sendSteps({frameStep(builder->resolutionFrame(index), FramePauseMs)});
}

void protocoladapter::setInputSignal(int hdmi)
{
    if (sendSteps({frameStep(builder->spliceSelectFrame(), FramePauseMs),
                   frameStep(builder->inputSignalFrame(hdmi), FramePauseMs)}))
        spliceMode = true;
}

void protocoladapter::selectDpSignal()
{
    if (sendSteps({frameStep(builder->spliceSelectFrame(), FramePauseMs),
                   frameStep(builder->dpSignalFrame(), FramePauseMs)}))
        spliceMode = true;
}

void protocoladapter::setSpliceModel(int row, int column, int rowGap, int columnGap)
{
    if (sendSteps({frameStep(builder->spliceSelectFrame(), FramePauseMs),
                   frameStep(builder->spliceModelFrame(row, column, rowGap, columnGap), FramePauseMs)}))
        spliceMode = true;
}

void protocoladapter::setSpliceAddressOpen(bool open)
{
    sendSteps({frameStep(builder->addressDisplayFrame(open), FramePauseMs)});
}

// The turn mask changes only once its frame went out.
void protocoladapter::sendTurn(bool turn, int physical, int software)
{
    int mask = turnMask;
    if (sendSteps({frameStep(builder->spliceAddressFrame(turn, physical, software, mask), FramePauseMs)}))
        turnMask = mask;
}

void protocoladapter::spliceAddrDone(int physical, int software)
{
    sendTurn(false, physical, software);
}

void protocoladapter::spliceAddrTurn(int physical, int software)
{
    sendTurn(true, physical, software);
}

void protocoladapter::switchAudio(int value)
{
    sendSteps({frameStep(builder->audioFrame(value), FramePauseMs)});
}
