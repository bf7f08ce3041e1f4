#include "CtlRunner.h"

#include "CtlExit.h"
#include "protocol/NetCardReply.h"
#include "CtlReport.h"
#include "protocol/SerialPortNames.h"
#include "protocol/protocoladapter.h"
#include "settings/DeviceFacts.h"
#include "settings/SettingsSnapshot.h"

#include "protocol/CommandBuilder.h"
#include "protocol/LocalWait.h"

#include <QSet>

namespace {

protocoladapter &adapter()
{
    return protocoladapter::getInstance();
}

} // namespace

CtlRunner::CtlRunner(QTextStream &out, QTextStream &err, QObject *parent)
    : QObject(parent), out(out), err(err), presets(out, err)
{
    connect(&adapter(), SIGNAL(sendData(QString)), this, SLOT(onDataSending(QString)));
    connect(&adapter(), SIGNAL(sendFailed(QString, QString)), this, SLOT(onSendFailed(QString, QString)));
    connect(&adapter(), SIGNAL(onreceive(matrixStatus)), this, SLOT(onGetStatus(matrixStatus)));
    connect(&adapter(), &protocoladapter::linkStateChanged, this, &CtlRunner::onLinkStateChanged);
    // A run is over in moments: a link that went down fails it rather than being opened again.
    adapter().setAutoReconnect(false);
}

int CtlRunner::run(const CtlPlan &thePlan)
{
    plan = thePlan;
    if (plan.steps.size() == 1 && plan.steps.first().kind == CtlStep::Ports) { // stands alone
        out << CtlReport::ports(SerialPortNames::available(), plan.json);
        return CtlExit::Done;
    }
    if (plan.idGiven)
        adapter().setMatrixId(plan.id); // for this run only: UserData.ini is not written
    const QString missing = presets.missingPreset(plan.steps);
    if (!missing.isEmpty()) {
        fail(tr("preset: there is no preset \"%1\"").arg(CtlReport::escaped(missing)));
        return CtlExit::BadInput;
    }
    if (plan.link != CtlPlan::NoLink && !openLink())
        return CtlExit::Failed;
    if (!plan.assumeRoutes && refuseUnreadRoutes()) {
        closeLink();
        return CtlExit::RoutesUnknown;
    }
    for (int i = 0; i < plan.steps.size(); ++i) {
        // In the panel an operator's hand stands between two commands; here the panel's pause
        // does, so a text is not read together with what follows it.
        if (i > 0 && plan.steps.at(i - 1).sendsText())
            LocalWait(protocoladapter::FramePauseMs).exec();
        const bool ok = runStep(plan.steps.at(i));
        openingStatusFresh = false;
        if (!ok)
            return CtlExit::Failed;
    }
    if (!linkOutlivedTheRun())
        return CtlExit::Failed;
    closeLink();
    return CtlExit::Done;
}

// A command written just before the device closed the link went into the connection, not into
// the device: only the link still being up once the last bytes have left and the device had the
// time of a frame pause to answer them shows that they were taken.
bool CtlRunner::linkOutlivedTheRun()
{
    if (!lostReason.isEmpty())
        return failLost();
    if (plan.link != CtlPlan::TcpLink || !adapter().isNetConnected())
        return true; // given up by the run itself (a card that took new settings)
    LocalWait(protocoladapter::FramePauseMs).exec();
    return lostReason.isEmpty() || failLost();
}

bool CtlRunner::failLost()
{
    fail(tr("the link to %1 was lost before the end of the run (%2); the last commands may not have "
            "reached the device")
             .arg(plan.linkName(), lostReason));
    return false;
}

void CtlRunner::onLinkStateChanged(LinkStatus status)
{
    if (status.state == LinkState::Lost || status.state == LinkState::Reconnecting)
        lostReason = status.reason;
}

// The device's routes could not be read: a route frame carries all sixteen outputs, so the outputs
// a command does not name would be set to the start-up table, undoing what the device shows.
bool CtlRunner::refuseUnreadRoutes()
{
    if (routesKnown)
        return false;
    for (const CtlStep &step : plan.steps) {
        const QMap<int, int> changed = outputsSetBesides(step);
        if (changed.isEmpty())
            continue;
        fail(tr("%1: the device's routes could not be read, so this would also set %2; no command was sent. "
                "Give --assume-routes to send it all the same.")
                 .arg(nameOf(step), CtlReport::outputsAndInputs(changed)));
        return true;
    }
    return false;
}

// The outputs (counted from 0) a route-table step sets without naming them, with their inputs.
QMap<int, int> CtlRunner::outputsSetBesides(const CtlStep &step)
{
    QMap<int, int> others;
    if (!step.sendsRouteTable())
        return others;
    QSet<int> named;
    if (step.kind == CtlStep::OneByOne) {
        for (int output = 0; output < DeviceFacts::OneByOneCount; ++output)
            named << output;
    }
    for (const QString &output : step.texts)
        named << output.toInt() - 1;
    const QMap<int, int> table = adapter().currentRouteTable();
    for (int output = 0; output < CommandBuilder::OutputCount; ++output) {
        if (!named.contains(output))
            others.insert(output, table.value(output));
    }
    return others;
}

bool CtlRunner::openLink()
{
    protocoladapter &a = adapter();
    if (plan.link == CtlPlan::SerialLink) {
        if (!a.openSerial(plan.serialPort, plan.baud)) {
            failSerialOpen();
            return false;
        }
    } else if (!a.connectNet(plan.host, plan.tcpPort)) {
        fail(tr("cannot connect to %1: %2").arg(plan.linkName(), a.linkErrorString()));
        return false;
    }
    // As in the panel: the device's status is read when the link opens, so route and turn frames
    // start from what the device holds. Over TCP only a run that sends such a frame pays for it.
    if (plan.link == CtlPlan::SerialLink || needsDeviceState()) {
        exchangeStatus();
        openingStatusFresh = true;
    }
    return true;
}

bool CtlRunner::needsDeviceState() const
{
    for (const CtlStep &step : plan.steps) {
        // A route naming every output sets the whole table itself.
        const bool wholeTable = step.kind == CtlStep::Route && step.texts.size() >= CommandBuilder::OutputCount;
        if (step.sendsTurnMask() || (step.sendsRouteTable() && !wholeTable))
            return true;
    }
    return false;
}

// The serial port is left to the end of the process: closing it flushes the line, which could
// drop the last frame before the port has sent it. Closing a descriptor waits for the output.
void CtlRunner::closeLink()
{
    if (adapter().isNetConnected())
        adapter().disconnectNet();
}

bool CtlRunner::runStep(const CtlStep &step)
{
    noteUnreadState(step);
    unsentText.clear();
    switch (step.kind) {
    case CtlStep::Status:
        return reportStatus(step);
    case CtlStep::NetCardGet:
        return reportNetCard(step);
    case CtlStep::PresetList:
        return presets.list(plan.json);
    case CtlStep::PresetDelete:
        return presets.remove(step.texts.at(0));
    case CtlStep::Watch:
        fail(tr("watch: no service holds %1; start matrixd for it, or name one with --server").arg(plan.linkName()));
        return false;
    case CtlStep::PresetSave:
        return savePreset(step.texts.at(0));
    case CtlStep::PresetRecall:
        return presets.recall(step.texts.at(0)) && stepReachedTheDevice(step);
    case CtlStep::NetCardSet:
    case CtlStep::NetCardReset:
        sendStep(step);
        if (!stepReachedTheDevice(step))
            return false;
        // The card takes its new settings, so a link through it is given up, as the panel does.
        closeLink();
        return true;
    default:
        sendStep(step);
        return stepReachedTheDevice(step);
    }
}

bool CtlRunner::stepReachedTheDevice(const CtlStep &step)
{
    if (unsentText.isEmpty())
        return true;
    fail(tr("%1: %2 did not reach the device: %3")
             .arg(nameOf(step), CtlReport::echo(unsentText, step.kind == CtlStep::SendHex).trimmed(), unsentReason));
    return false;
}

QString CtlRunner::nameOf(const CtlStep &step)
{
    switch (step.kind) {
    case CtlStep::Route: return QStringLiteral("route");
    case CtlStep::OneByOne: return QStringLiteral("one-by-one");
    case CtlStep::InputHdmi:
    case CtlStep::InputDp: return QStringLiteral("input");
    case CtlStep::Wall: return QStringLiteral("wall");
    case CtlStep::Address: return QStringLiteral("address");
    case CtlStep::Turn: return QStringLiteral("turn");
    case CtlStep::NoTurn: return QStringLiteral("no-turn");
    case CtlStep::Audio: return QStringLiteral("audio");
    case CtlStep::Resolution: return QStringLiteral("resolution");
    case CtlStep::Status: return QStringLiteral("status");
    case CtlStep::NetCardGet: return QStringLiteral("netcard get");
    case CtlStep::NetCardSet: return QStringLiteral("netcard set");
    case CtlStep::NetCardReset: return QStringLiteral("netcard reset");
    case CtlStep::Send: return QStringLiteral("send");
    case CtlStep::SendHex: return QStringLiteral("send-hex");
    case CtlStep::Ports: return QStringLiteral("ports");
    case CtlStep::PresetList: return QStringLiteral("preset list");
    case CtlStep::PresetSave: return QStringLiteral("preset save");
    case CtlStep::PresetRecall: return QStringLiteral("preset recall");
    case CtlStep::PresetDelete: return QStringLiteral("preset delete");
    case CtlStep::Watch: return QStringLiteral("watch");
    }
    return QString();
}

void CtlRunner::sendStep(const CtlStep &step)
{
    protocoladapter &a = adapter();
    const QList<int> &n = step.numbers;
    switch (step.kind) {
    case CtlStep::Route: a.switchToOutputs(n.at(0), step.texts); break;
    case CtlStep::OneByOne: a.switchOneByOne(); break;
    case CtlStep::InputHdmi: a.setInputSignal(n.at(0)); break;
    case CtlStep::InputDp: a.selectDpSignal(); break;
    case CtlStep::Wall: a.setSpliceModel(n.at(0), n.at(1), n.at(2), n.at(3)); break;
    case CtlStep::Address: a.setSpliceAddressOpen(n.at(0) == 1); break;
    case CtlStep::Turn: a.spliceAddrTurn(n.at(0), n.at(1)); break;
    case CtlStep::NoTurn: a.spliceAddrDone(n.at(0), n.at(1)); break;
    case CtlStep::Audio: a.switchAudio(n.at(0)); break;
    case CtlStep::Resolution: a.setResolution(n.at(0)); break;
    case CtlStep::NetCardSet: a.setNetCard(step.texts.at(0), step.texts.at(1), step.texts.at(2)); break;
    case CtlStep::NetCardReset: a.resetNetCard(); break;
    case CtlStep::Send: a.sendCommand(step.texts.at(0)); break;
    case CtlStep::SendHex:
        echoAsBytes = true;
        a.sendBytes(step.bytes);
        echoAsBytes = false;
        break;
    case CtlStep::Status:
    case CtlStep::NetCardGet:
    case CtlStep::Ports: // runs without a link, before any
    case CtlStep::PresetList:
    case CtlStep::PresetSave:
    case CtlStep::PresetRecall:
    case CtlStep::PresetDelete:
    case CtlStep::Watch:
        break;
    }
    presets.noteSent(step);
}

void CtlRunner::exchangeStatus()
{
    lastWallRead = false; // onGetStatus sets it when the wall reply is well-sized
    adapter().readStatus();
    lastRoutesRead = adapter().lastRouteReplyRead();
    lastStatus.turnMask = adapter().currentTurnMask();
    lastStatus.routes = adapter().currentRouteTable();
    maskKnown = maskKnown || lastWallRead;
    routesKnown = routesKnown || lastRoutesRead;
}

void CtlRunner::onGetStatus(matrixStatus status)
{
    lastStatus.wall = status;
    lastWallRead = true;
}

bool CtlRunner::reportStatus(const CtlStep &step)
{
    // Right after the link's own exchange a second one would only repeat it.
    if (!openingStatusFresh)
        exchangeStatus();
    if (!lastWallRead || !lastRoutesRead) {
        stepReachedTheDevice(step);
        const QString missing = !lastWallRead && !lastRoutesRead ? tr("wall and route queries")
                                : !lastWallRead                  ? tr("wall query")
                                                                 : tr("route query");
        fail(tr("status: no usable reply from the device to the %1").arg(missing));
        return false;
    }
    out << CtlReport::status(lastStatus, plan.json);
    out.flush();
    return true;
}

// A preset holds what the device reports: the status is read first, as "status" reads it.
bool CtlRunner::savePreset(const QString &name)
{
    if (!openingStatusFresh)
        exchangeStatus();
    if (!lastWallRead || !lastRoutesRead) {
        fail(tr("preset save: no usable status reply from the device; nothing saved"));
        return false;
    }
    return presets.save(name, lastStatus);
}

bool CtlRunner::reportNetCard(const CtlStep &step)
{
    const QString reply = adapter().queryNetCard();
    NetCardReply card;
    if (!stepReachedTheDevice(step))
        return false;
    if (reply.isEmpty()) {
        fail(tr("netcard get: no reply from the network card"));
        return false;
    }
    if (!NetCardReply::fromReply(reply, card)) {
        fail(tr("netcard get: the card's reply is not ip,port,subnet,gateway,mac after HNW: \"%1\"")
                 .arg(CtlReport::printable(reply)));
        return false;
    }
    out << CtlReport::netCard(card, plan.json);
    out.flush();
    return true;
}

void CtlRunner::noteUnreadState(const CtlStep &step)
{
    if (step.sendsRouteTable() && !routesKnown && !routesNoted) {
        routesNoted = true;
        note(tr("the device's route table was not read, so outputs this run does not set are sent on "
                "input 1"));
    }
    if (step.sendsTurnMask() && !maskKnown && !maskNoted) {
        maskNoted = true;
        note(tr("the device's turn mask was not read, so the other displays are sent as not turned"));
    }
}

void CtlRunner::onDataSending(QString text)
{
    if (!plan.verbose)
        return;
    err << CtlReport::echo(text, echoAsBytes);
    err.flush();
}

// Missing permission is the usual reason on a fresh system, and the system's own wording of it
// does not say what to do.
void CtlRunner::failSerialOpen()
{
    const SerialPortAccess access = SerialPortNames::access(plan.serialPort);
    if (!access.denied)
        fail(tr("cannot open serial port %1: %2").arg(plan.linkName(), adapter().linkErrorString()));
    else if (access.group.isEmpty())
        fail(tr("permission denied on %1: your user may not read and write it").arg(access.device));
    else
        fail(tr("permission denied on %1: add your user to the %2 group and log in again").arg(access.device, access.group));
}

void CtlRunner::onSendFailed(QString text, QString reason)
{
    if (!unsentText.isEmpty())
        return; // the first one says it: the rest of the step was never tried
    unsentText = text;
    unsentReason = reason;
}

void CtlRunner::fail(const QString &message)
{
    err << "matrixctl: " << message << '\n';
    err.flush();
}

void CtlRunner::note(const QString &message)
{
    err << "matrixctl: note: " << message << '\n';
    err.flush();
}
