#include "CtlRunner.h"

#include "CtlCommand.h"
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
    connect(&adapter(), &protocoladapter::dataReceived, this, &CtlRunner::onDataReceived);
    // A run is over in moments: a link that went down fails it rather than being opened again.
    adapter().setAutoReconnect(false);
}

int CtlRunner::run(const CtlPlan &thePlan)
{
    plan = thePlan;
    if (plan.steps.size() == 1 && plan.steps.first().kind == CtlStep::Ports) // stands alone
        return listPorts(plan.steps.first()) ? CtlExit::Done : CtlExit::Failed;
    if (plan.idGiven)
        adapter().setMatrixId(plan.id); // for this run only: UserData.ini is not written
    const QString missing = presets.missingPreset(plan.steps);
    if (!missing.isEmpty()) {
        fail(tr("preset: there is no preset \"%1\"").arg(CtlReport::escaped(missing)));
        return CtlExit::BadInput;
    }
    names = CtlPortNames::fromAliasFile();
    const QString unnamed = names.resolve(plan);
    if (!unnamed.isEmpty()) {
        fail(unnamed);
        return CtlExit::BadInput;
    }
    clock.start();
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
        currentStep = i;
        const bool ok = runStep(plan.steps.at(i));
        openingStatusFresh = false;
        if (!ok)
            return CtlExit::Failed;
        finishedSteps = i + 1;
        confirmDelivery(false);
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
    if (plan.link == CtlPlan::TcpLink && adapter().isNetConnected()) { // else given up by the run itself
        LocalWait(protocoladapter::FramePauseMs).exec();
        confirmDelivery(false);
        if (!lostReason.isEmpty())
            return failLost();
    }
    echoUnconfirmed(); // no loss was seen: a serial line has nothing more to tell
    return true;
}

// Names the first command whose delivery is not confirmed: those before it reached the device.
bool CtlRunner::failLost()
{
    const int first = firstUnconfirmedStep();
    echoUnconfirmed();
    if (first >= plan.steps.size()) {
        note(tr("the link to %1 was lost after every command was confirmed (%2)").arg(plan.linkName(), lostReason));
        return true;
    }
    fail(tr("the link to %1 was lost before the end of the run (%2): %3 may not have reached the device")
             .arg(plan.linkName(), lostReason, unconfirmedCommands(first)));
    return false;
}

QString CtlRunner::unconfirmedCommands(int first) const
{
    const QString named = QStringLiteral("'%1'").arg(CtlReport::escaped(plan.steps.at(first).given()));
    const int after = plan.steps.size() - first - 1;
    if (after == 0)
        return named;
    if (after == 1)
        return tr("%1 and the command after it").arg(named);
    return tr("%1 and the %2 commands after it").arg(named).arg(after);
}

int CtlRunner::firstUnconfirmedStep() const
{
    if (unconfirmed.isEmpty())
        return finishedSteps;
    return std::min(finishedSteps, std::max(0, unconfirmed.first().step));
}

void CtlRunner::confirmDelivery(bool answered)
{
    if (!lostReason.isEmpty())
        return;
    const qint64 now = clock.elapsed();
    while (!unconfirmed.isEmpty() && (answered || unconfirmed.first().atMs + protocoladapter::FramePauseMs <= now))
        echoFrame(unconfirmed.takeFirst(), QString());
}

void CtlRunner::echoUnconfirmed()
{
    for (const Written &w : qAsConst(unconfirmed))
        echoFrame(w, lostReason.isEmpty() ? QString() : tr(" (unconfirmed)"));
    unconfirmed.clear();
}

void CtlRunner::onDataReceived()
{
    confirmDelivery(true);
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
                 .arg(step.name, CtlReport::outputsAndInputs(changed)));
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
    return (this->*step.command->runOnDevice)(step);
}

bool CtlRunner::stepReachedTheDevice(const CtlStep &step)
{
    if (unsentText.isEmpty())
        return true;
    if (!lostReason.isEmpty())
        return failLost();
    fail(tr("%1: %2 did not reach the device: %3")
             .arg(step.name, CtlReport::echo(unsentText, step.kind == CtlStep::SendHex).trimmed(), unsentReason));
    return false;
}

bool CtlRunner::sent(const CtlStep &step)
{
    presets.noteSent(step);
    return stepReachedTheDevice(step);
}

bool CtlRunner::runRoute(const CtlStep &step)
{
    adapter().switchToOutputs(step.numbers.at(0), step.texts);
    return sent(step);
}

bool CtlRunner::runOneByOne(const CtlStep &step)
{
    adapter().switchOneByOne();
    return sent(step);
}

bool CtlRunner::runInput(const CtlStep &step)
{
    if (step.kind == CtlStep::InputDp)
        adapter().selectDpSignal();
    else
        adapter().setInputSignal(step.numbers.at(0));
    return sent(step);
}

bool CtlRunner::runWall(const CtlStep &step)
{
    const QList<int> &n = step.numbers;
    adapter().setSpliceModel(n.at(0), n.at(1), n.at(2), n.at(3));
    return sent(step);
}

bool CtlRunner::runAddress(const CtlStep &step)
{
    adapter().setSpliceAddressOpen(step.numbers.at(0) == 1);
    return sent(step);
}

bool CtlRunner::runTurn(const CtlStep &step)
{
    if (step.kind == CtlStep::Turn)
        adapter().spliceAddrTurn(step.numbers.at(0), step.numbers.at(1));
    else
        adapter().spliceAddrDone(step.numbers.at(0), step.numbers.at(1));
    return sent(step);
}

bool CtlRunner::runAudio(const CtlStep &step)
{
    adapter().switchAudio(step.numbers.at(0));
    return sent(step);
}

bool CtlRunner::runResolution(const CtlStep &step)
{
    adapter().setResolution(step.numbers.at(0));
    return sent(step);
}

bool CtlRunner::runNetCard(const CtlStep &step)
{
    if (step.kind == CtlStep::NetCardGet)
        return reportNetCard(step);
    if (step.kind == CtlStep::NetCardSet)
        adapter().setNetCard(step.texts.at(0), step.texts.at(1), step.texts.at(2));
    else
        adapter().resetNetCard();
    if (!sent(step))
        return false;
    // The card takes its new settings, so a link through it is given up, as the panel does.
    closeLink();
    return true;
}

bool CtlRunner::runSend(const CtlStep &step)
{
    adapter().sendCommand(step.texts.at(0));
    return sent(step);
}

bool CtlRunner::runSendHex(const CtlStep &step)
{
    echoAsBytes = true;
    adapter().sendBytes(step.bytes);
    echoAsBytes = false;
    return sent(step);
}

// Reads the system, not the device: runs without a link, before any.
bool CtlRunner::listPorts(const CtlStep &)
{
    out << CtlReport::ports(SerialPortNames::available(), plan.json);
    return true;
}

bool CtlRunner::runPreset(const CtlStep &step)
{
    switch (step.kind) {
    case CtlStep::PresetList: return presets.list(plan.json);
    case CtlStep::PresetDelete: return presets.remove(step.texts.at(0));
    case CtlStep::PresetSave: return savePreset(step.texts.at(0));
    default: return presets.recall(step.texts.at(0)) && stepReachedTheDevice(step);
    }
}

bool CtlRunner::listNames(const CtlStep &step)
{
    out << names.listing(step.numbers.at(0) == 1);
    out.flush();
    return true;
}

bool CtlRunner::refuseWithoutService(const CtlStep &step)
{
    fail(tr("%1: no service holds %2; start matrixd for it, or name one with --server").arg(step.name, plan.linkName()));
    return false;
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
    out << CtlReport::status(lastStatus, names, plan.json);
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
    confirmDelivery(false);
    unconfirmed << Written{text, echoAsBytes, currentStep, clock.elapsed()};
}

void CtlRunner::echoFrame(const Written &w, const QString &mark)
{
    if (!plan.verbose)
        return;
    QString line = CtlReport::echo(w.text, w.asBytes);
    line.insert(line.size() - 1, mark);
    err << line;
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
    echoUnconfirmed(); // what went out before it, above the message
    err << "matrixctl: " << message << '\n';
    err.flush();
}

void CtlRunner::note(const QString &message)
{
    err << "matrixctl: note: " << message << '\n';
    err.flush();
}
