/*
 * Carries out a checked plan by talking to a running service over newline-delimited JSON instead
 * of opening the device. run connects through a local socket or TCP, shows a token when there is
 * one, and reads the service's state to turn port names into numbers. It then sends each step as
 * one request whose id is the step's 1-based position, and waits for the answer with that id. Each
 * command's table row gives its request builder and an optional report function. nextMessage is
 * the only reader: it keeps incomplete bytes in partial and answers pings itself. A watch step
 * ends the plan and prints every change, reconnecting when the service drops.
 */
#include "CtlServerRunner.h"

#include "CtlCommand.h"
#include "CtlExit.h"
#include "CtlPresets.h"
#include "CtlReport.h"
#include "CtlLogText.h"
#include "CtlWatchText.h"
#include "protocol/HexText.h"
#include "protocol/LocalWait.h"
#include "protocol/NetCardReply.h"
#include "service/ControlServer.h"
#include "settings/PresetJson.h"
#include "settings/QuitSignals.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTcpSocket>

namespace {

// Also bounds the wait for the service's first state message and for the auth answer, not only the
// connect.
constexpr int ConnectWaitMs = 2000;
// Kept short because the probe only checks that something accepts on the socket name.
constexpr int LocalProbeMs = 300;
// Only the first line of the token file is read, at most this many bytes of it.
constexpr qint64 MaxTokenFileSize = 4096;

// Outputs are already decimal texts counted from 1, so they go out as they are: texts "3","5" give
// [3,5].
QJsonArray outputsOf(const CtlStep &step)
{
    QJsonArray outputs;
    for (const QString &o : step.texts)
        outputs << o.toInt();
    return outputs;
}

// A request of the control protocol: its command and fields (the id is added when it is sent).
QJsonObject serviceRequest(const char *name, QJsonObject fields = {})
{
    // Inserted after the fields, so "cmd" always names the request even if fields held that key.
    fields.insert(QStringLiteral("cmd"), QLatin1String(name));
    return fields;
}

} // namespace

CtlServerRunner::CtlServerRunner(QTextStream &out, QTextStream &err, QObject *parent)
    : QObject(parent), out(out), err(err)
{
}

QString CtlServerRunner::localServiceFor(const CtlPlan &plan)
{
    // Only a serial or TCP link names a device that a local service could be holding.
    if (plan.link != CtlPlan::SerialLink && plan.link != CtlPlan::TcpLink)
        return QString();
    const QString name = ControlServer::localNameFor(plan.linkName());
    // A missing socket file answers at once without spending the probe's wait.
    if (!QFileInfo::exists(name))
        return QString();
    // A socket file can outlive its service, so only a connection within LocalProbeMs counts as a
    // running service.
    QLocalSocket probe;
    probe.connectToServer(name);
    return probe.waitForConnected(LocalProbeMs) ? name : QString();
}

int CtlServerRunner::run(const CtlPlan &thePlan, const QString &localSocket)
{
    plan = thePlan;
    localName = localSocket;
    where = localName.isEmpty() ? plan.linkName() : localName;
    // Connecting fails with Failed, while an unreadable token file is the caller's input and gives
    // BadInput.
    if (!connectToService())
        return CtlExit::Failed;
    if (!readToken(authToken))
        return CtlExit::BadInput;
    // An empty token (the local socket, or no token given) skips auth entirely; authenticate sets
    // exitStatus itself.
    if (!authToken.isEmpty() && !authenticate(authToken))
        return exitStatus;
    QJsonObject state;
    if (!readState(state)) {
        // The token hint is added only for a TCP connection made without any token.
        fail(tr("the service at %1 did not send its state").arg(where)
             + (authToken.isEmpty() && localName.isEmpty()
                    ? tr(" (off its loopback address it needs a token: --token-file PATH or MATRIXD_TOKEN)")
                    : QString()));
        return CtlExit::Failed;
    }
    // Names are resolved against the service's state before any request goes out, so an unknown
    // port name stops the run with BadInput and nothing sent.
    names = CtlPortNames::fromState(state, where);
    const QString unnamed = names.resolve(plan);
    if (!unnamed.isEmpty()) {
        fail(unnamed);
        return CtlExit::BadInput;
    }
    for (int i = 0; i < plan.steps.size(); ++i) {
        const CtlStep &step = plan.steps.at(i);
        // A watch never returns to the loop, so any steps after it are not run.
        if (step.kind == CtlStep::Watch)
            return watch(state);
        if (step.kind == CtlStep::Names) {
            // Names are listed from the state already read; no request is sent. numbers[0] 1 lists
            // inputs.
            out << names.listing(step.numbers.at(0) == 1);
            out.flush();
            continue;
        }
        // The id is i + 1 (first step 1) and goes out as a number, which keeps it apart from the
        // text id "auth".
        if (!runStep(step, i + 1))
            return exitStatus;
    }
    return CtlExit::Done;
}

bool CtlServerRunner::connectToService()
{
    QString error;
    if (openConnection(error))
        return true;
    fail(tr("cannot reach the service at %1: %2").arg(where, error));
    return false;
}

bool CtlServerRunner::openConnection(QString &error)
{
    // On a reconnect the old socket is released later, and partial is cleared so bytes from the
    // old connection never join the new one's lines.
    if (socket)
        socket->deleteLater();
    partial.clear();
    if (!localName.isEmpty()) {
        auto *local = new QLocalSocket(this);
        socket = local;
        local->connectToServer(localName);
        if (local->waitForConnected(ConnectWaitMs))
            return true;
        error = local->errorString();
        return false;
    }
    auto *tcp = new QTcpSocket(this);
    socket = tcp;
    // toUShort yields 0 for a text that is not a port number.
    tcp->connectToHost(plan.host, plan.tcpPort.toUShort());
    if (tcp->waitForConnected(ConnectWaitMs))
        return true;
    error = tcp->errorString();
    return false;
}

bool CtlServerRunner::readState(QJsonObject &state)
{
    // When authenticate already caught the state ahead of its answer, that message is used here;
    // it is cleared so a later reconnect reads a fresh one.
    state = earlyState.isEmpty() ? nextMessage(ConnectWaitMs) : earlyState;
    earlyState = QJsonObject();
    // A message with no class, or an empty object after a timeout, gives an empty string and so
    // false.
    return state.value(QStringLiteral("class")).toString() == QLatin1String("state");
}

// The token of --token-file, or of MATRIXD_TOKEN; none through the local socket, which needs none.
bool CtlServerRunner::readToken(QString &token)
{
    // The local socket needs no token; token is left as it is.
    if (!localName.isEmpty())
        return true;
    if (plan.tokenFile.isEmpty()) {
        // An unset or blank variable leaves the token empty, which means no auth.
        token = QString::fromLocal8Bit(qgetenv("MATRIXD_TOKEN")).trimmed();
        return true;
    }
    QFile file(plan.tokenFile);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(tr("--token-file: %1 cannot be read: %2").arg(plan.tokenFile, file.errorString()));
        return false;
    }
    // Trimming drops the line break, so a file holding "abc\n" gives the token "abc".
    token = QString::fromUtf8(file.readLine(MaxTokenFileSize)).trimmed();
    if (token.isEmpty()) {
        fail(tr("--token-file: %1 holds no token").arg(plan.tokenFile));
        return false;
    }
    return true;
}

// Shows the token before anything else; the state a service sends first (on loopback) is kept.
bool CtlServerRunner::authenticate(const QString &token)
{
    const QString id = QStringLiteral("auth");
    // The id is the text "auth", and the answer is matched as text, so a step's numeric id never
    // matches here.
    socket->write(QJsonDocument(serviceRequest("auth", {{"id", id}, {"token", token}})).toJson(QJsonDocument::Compact) + '\n');
    for (;;) {
        const QJsonObject m = nextMessage(ConnectWaitMs);
        if (m.isEmpty()) {
            fail(tr("auth: the service at %1 did not answer").arg(where));
            exitStatus = CtlExit::Failed;
            return false;
        }
        // The state is kept but not treated as the answer; the loop goes on for the reply with id
        // "auth".
        if (m.value(QStringLiteral("class")).toString() == QLatin1String("state"))
            earlyState = m;
        if (m.value(QStringLiteral("class")).toString() != QLatin1String("answer") || m.value(QStringLiteral("id")).toString() != id)
            continue;
        if (m.value(QStringLiteral("ok")).toBool())
            return true;
        fail(QStringLiteral("auth: %1").arg(m.value(QStringLiteral("error")).toString()));
        exitStatus = CtlExit::Failed;
        return false;
    }
}

QJsonObject CtlServerRunner::nextMessage(int waitMs)
{
    for (;;) {
        // Each message is one line; partial holds the bytes after the last line break until the
        // rest arrives.
        const int end = partial.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = partial.left(end);
            partial.remove(0, end + 1);
            // A line that is not a JSON object comes back as an empty object, the same value
            // callers take as no answer.
            const QJsonObject message = QJsonDocument::fromJson(line).object();
            if (!answeredPing(message))
                return message;
            continue;
        }
        // The watch's quit handler closes the socket, which ends a wait here with an empty object.
        if (!socket->isOpen())
            return QJsonObject();
        // Each pass waits up to waitMs afresh, so a message that arrives in pieces can take longer
        // than waitMs in all.
        LocalWait wait(waitMs);
        const auto more = connect(socket, &QIODevice::readyRead, &wait, &LocalWait::finish);
        const auto gone = connect(socket, &QIODevice::aboutToClose, &wait, &LocalWait::finish);
        auto *tcp = qobject_cast<QTcpSocket *>(socket);
        const auto cut = tcp ? connect(tcp, &QTcpSocket::disconnected, &wait, &LocalWait::finish)
                             : connect(qobject_cast<QLocalSocket *>(socket), &QLocalSocket::disconnected, &wait, &LocalWait::finish);
        // Waits only when nothing is buffered; new data, a close, a disconnect or the timeout end
        // the wait.
        if (socket->bytesAvailable() == 0 && wait.exec() == LocalWait::End::TimedOut)
            return QJsonObject();
        // Unhooked so these connections do not outlive the LocalWait on the stack.
        disconnect(more);
        disconnect(gone);
        disconnect(cut);
        const QByteArray bytes = socket->isOpen() ? socket->readAll() : QByteArray();
        // An empty read while still connected loops and waits again; empty and disconnected means
        // the service is gone.
        if (bytes.isEmpty() && !connected())
            return QJsonObject();
        partial += bytes;
    }
}

// The service pings a client that has been silent for a while (a watch, a long wait for the
// device) and drops it when nothing comes back; any line answers, and an empty one asks for
// nothing in return.
bool CtlServerRunner::answeredPing(const QJsonObject &message)
{
    // Returning true makes nextMessage skip the ping, so callers never see one.
    if (message.value(QStringLiteral("class")).toString() != QLatin1String("ping"))
        return false;
    // An empty line keeps the connection alive and asks the service for nothing.
    socket->write("\n");
    return true;
}

bool CtlServerRunner::runStep(const CtlStep &step, int id)
{
    QJsonObject req = request(step);
    req.insert(QStringLiteral("id"), id);
    socket->write(QJsonDocument(req).toJson(QJsonDocument::Compact) + '\n');
    const QString name = req.value(QStringLiteral("cmd")).toString();
    for (;;) {
        // AnswerWaitMs applies to each wait, covering the device's own waits behind other clients.
        const QJsonObject m = nextMessage(AnswerWaitMs);
        if (m.isEmpty()) {
            fail(tr("%1: the service at %2 did not answer").arg(name, where));
            exitStatus = CtlExit::Failed;
            return false;
        }
        // Answers are matched by numeric id; announcements and answers to other ids are skipped.
        if (m.value(QStringLiteral("class")).toString() != QLatin1String("answer") || m.value(QStringLiteral("id")).toInt() != id)
            continue; // a change announced meanwhile
        if (!m.value(QStringLiteral("ok")).toBool()) {
            fail(QStringLiteral("%1: %2").arg(name, m.value(QStringLiteral("error")).toString()));
            // A refused request is the caller's input (BadInput); any other error is Failed.
            exitStatus = m.value(QStringLiteral("refused")).toBool() ? CtlExit::BadInput : CtlExit::Failed;
            return false;
        }
        // The report is a member-function pointer called on this runner; a row without one
        // succeeds once the answer says ok.
        const auto report = step.command->report;
        if (!report || (this->*report)(step, m))
            return true;
        exitStatus = CtlExit::Failed;
        return false;
    }
}

QJsonObject CtlServerRunner::request(const CtlStep &step)
{
    // A row with no request builder asks for the service's state.
    return step.command->request ? step.command->request(step) : serviceRequest("state");
}

QJsonObject CtlServerRunner::requestRoute(const CtlStep &step)
{
    // The step counts inputs from 0 and the service from 1: input 0 goes out as 1.
    return serviceRequest("route", {{"input", step.numbers.at(0) + 1}, {"outputs", outputsOf(step)}});
}

QJsonObject CtlServerRunner::requestOneByOne(const CtlStep &)
{
    return serviceRequest("one-by-one");
}

QJsonObject CtlServerRunner::requestInput(const CtlStep &step)
{
    // DisplayPort goes out as the text "dp", HDMI as its number 1 to 4.
    if (step.kind == CtlStep::InputDp)
        return serviceRequest("input-signal", {{"input", "dp"}});
    return serviceRequest("input-signal", {{"input", step.numbers.at(0)}});
}

QJsonObject CtlServerRunner::requestWall(const CtlStep &step)
{
    const QList<int> &n = step.numbers;
    return serviceRequest("wall", {{"rows", n.at(0)}, {"columns", n.at(1)}, {"rowGap", n.at(2)}, {"columnGap", n.at(3)}});
}

QJsonObject CtlServerRunner::requestAddress(const CtlStep &step)
{
    return serviceRequest("address", {{"open", step.numbers.at(0) == 1}});
}

QJsonObject CtlServerRunner::requestTurn(const CtlStep &step)
{
    const QList<int> &n = step.numbers;
    // Turn and NoTurn share a request and differ only in "turned".
    return serviceRequest("turn", {{"physical", n.at(0)}, {"software", n.at(1)}, {"turned", step.kind == CtlStep::Turn}});
}

QJsonObject CtlServerRunner::requestAudio(const CtlStep &step)
{
    return serviceRequest("audio", {{"audio", step.numbers.at(0)}});
}

QJsonObject CtlServerRunner::requestResolution(const CtlStep &step)
{
    return serviceRequest("resolution", {{"index", step.numbers.at(0)}});
}

QJsonObject CtlServerRunner::requestStatus(const CtlStep &)
{
    return serviceRequest("status");
}

QJsonObject CtlServerRunner::requestNetCard(const CtlStep &step)
{
    if (step.kind == CtlStep::NetCardGet)
        return serviceRequest("netcard.get");
    if (step.kind == CtlStep::NetCardReset)
        return serviceRequest("netcard.reset");
    // Any kind other than get or reset is taken as a set with ip, mask and gateway.
    return serviceRequest("netcard.set", {{"ip", step.texts.at(0)}, {"mask", step.texts.at(1)}, {"gateway", step.texts.at(2)}});
}

QJsonObject CtlServerRunner::requestSend(const CtlStep &step)
{
    return serviceRequest("send", {{"text", step.texts.at(0)}});
}

QJsonObject CtlServerRunner::requestSendHex(const CtlStep &step)
{
    // The raw bytes go out as lowercase hex: bytes 0x01 0xab give "01ab".
    return serviceRequest("send-hex", {{"hex", QString::fromLatin1(step.bytes.toHex())}});
}

QJsonObject CtlServerRunner::requestPreset(const CtlStep &step)
{
    switch (step.kind) {
    case CtlStep::PresetList: return serviceRequest("preset.list");
    case CtlStep::PresetSave: return serviceRequest("preset.save", {{"name", step.texts.at(0)}});
    case CtlStep::PresetRecall: return serviceRequest("preset.recall", {{"name", step.texts.at(0)}});
    // Any kind other than list, save or recall is sent as a delete.
    default: return serviceRequest("preset.delete", {{"name", step.texts.at(0)}});
    }
}

QJsonObject CtlServerRunner::requestClients(const CtlStep &step)
{
    if (step.kind == CtlStep::ClientsList)
        return serviceRequest("clients.list");
    // Any kind other than a list is sent as a revoke of the named client.
    return serviceRequest("clients.revoke", {{"name", step.texts.at(0)}});
}

bool CtlServerRunner::reportClients(const CtlStep &step, const QJsonObject &a)
{
    if (step.kind != CtlStep::ClientsList)
        return true; // a revoke answers with nothing to print
    for (const QJsonValue &entry : a.value(QStringLiteral("clients")).toArray()) {
        const QJsonObject c = entry.toObject();
        // With --json each client is one compact object per line; else name, role and creation are
        // tab-separated.
        if (plan.json)
            out << QJsonDocument(c).toJson(QJsonDocument::Compact) << '\n';
        else
            out << c.value(QStringLiteral("name")).toString() << '\t' << c.value(QStringLiteral("role")).toString() << '\t'
                << c.value(QStringLiteral("made")).toString() << '\n';
    }
    out.flush();
    return true;
}

bool CtlServerRunner::reportStatus(const CtlStep &, const QJsonObject &a)
{
    // Both the wall and the route table must have been read by the service, or no status is
    // printed.
    if (!a.value(QStringLiteral("wallRead")).toBool() || !a.value(QStringLiteral("routesRead")).toBool()) {
        fail(tr("status: no usable reply from the device to the status queries"));
        return false;
    }
    CtlDeviceStatus status;
    const QJsonObject wall = a.value(QStringLiteral("wall")).toObject();
    status.wall.row = wall.value(QStringLiteral("rows")).toInt();
    status.wall.column = wall.value(QStringLiteral("columns")).toInt();
    status.wall.rowGap = wall.value(QStringLiteral("rowGap")).toInt();
    status.wall.columnGap = wall.value(QStringLiteral("columnGap")).toInt();
    status.turnMask = a.value(QStringLiteral("turnMask")).toInt();
    const QJsonArray routes = a.value(QStringLiteral("routes")).toArray();
    // The array index is the output counted from 0 and each value is a 1-based input: routes [2,1]
    // give {0:1, 1:0}; a missing value gives -1.
    for (int k = 0; k < routes.size(); ++k)
        status.routes.insert(k, routes.at(k).toInt() - 1);
    out << CtlReport::status(status, names, plan.json);
    out.flush();
    return true;
}

bool CtlServerRunner::reportNetCard(const CtlStep &step, const QJsonObject &a)
{
    if (step.kind != CtlStep::NetCardGet)
        return true; // set and reset answer with nothing to print
    const QString reply = a.value(QStringLiteral("reply")).toString();
    NetCardReply card;
    // An empty reply is refused before parsing.
    if (reply.isEmpty() || !NetCardReply::fromReply(reply, card)) {
        fail(tr("netcard get: no usable reply from the network card"));
        return false;
    }
    out << CtlReport::netCard(card, plan.json);
    out.flush();
    return true;
}

bool CtlServerRunner::reportPresets(const CtlStep &step, const QJsonObject &a)
{
    if (step.kind != CtlStep::PresetList)
        return true; // only the list answers with presets to print
    const QJsonArray presets = a.value(QStringLiteral("presets")).toArray();
    for (const QJsonValue &entry : presets) {
        Preset preset;
        QString badKey;
        bool unknownKeys = false;
        // With --json each preset is printed raw; otherwise a preset that PresetJson cannot read
        // is skipped without a message.
        if (plan.json)
            out << QJsonDocument(entry.toObject()).toJson(QJsonDocument::Compact) << '\n';
        else if (PresetJson::fromObject(entry.toObject(), preset, badKey, unknownKeys))
            out << CtlPresets::describe(preset) << '\n';
    }
    out.flush();
    return true;
}

QJsonObject CtlServerRunner::requestLog(const CtlStep &step)
{
    // With no --since time the request carries no "since" field.
    if (step.texts.isEmpty())
        return serviceRequest("log");
    return serviceRequest("log", {{"since", step.texts.at(0)}});
}

bool CtlServerRunner::reportLog(const CtlStep &, const QJsonObject &a)
{
    for (const QJsonValue &entry : a.value(QStringLiteral("entries")).toArray()) {
        if (plan.json)
            out << QJsonDocument(entry.toObject()).toJson(QJsonDocument::Compact) << '\n';
        else
            out << CtlLogText::line(entry.toObject()) << '\n';
    }
    out.flush();
    return true;
}

// Prints each change until interrupted (SIGINT, SIGTERM). A service that goes away is waited for,
// or with --once ends the run.
int CtlServerRunner::watch(const QJsonObject &state)
{
    // Catches SIGINT and SIGTERM for the length of the watch.
    QuitSignals quit;
    bool interrupted = false;
    connect(&quit, &QuitSignals::quitRequested, this, [this, &interrupted] {
        interrupted = true;
        // Closing the socket makes nextMessage return at once instead of waiting out AnswerWaitMs.
        socket->close(); // ends the wait for the next message
    });
    // The state read at connect is printed first, so the watch starts with the full picture.
    printWatched(state);
    for (;;) {
        const QJsonObject m = nextMessage(AnswerWaitMs);
        // Checked before the message, so an interrupt always ends the watch with Done.
        if (interrupted)
            return CtlExit::Done;
        if (!m.isEmpty()) {
            printWatched(m);
            continue;
        }
        // An empty message on a live connection means the wait timed out, so the watch goes on.
        if (connected())
            continue; // quiet for a while
        if (plan.once) {
            fail(tr("watch: the service at %1 went away").arg(where));
            return CtlExit::Failed;
        }
        fail(tr("watch: the service at %1 went away; waiting for it to come back").arg(where));
        // waitForService fails only on an interrupt, which ends the watch as Done.
        if (!waitForService(interrupted))
            return CtlExit::Done;
        fail(tr("watch: the service at %1 is back").arg(where));
    }
}

bool CtlServerRunner::waitForService(const bool &interrupted)
{
    constexpr int RetryMs = 1000;
    constexpr int SliceMs = 100; // how soon an interruption ends the wait
    for (;;) {
        QElapsedTimer waited;
        waited.start();
        // Sleeps out RetryMs in slices run through a local event loop, so a quit signal is seen
        // within SliceMs.
        while (waited.elapsed() < RetryMs) {
            LocalWait(SliceMs).exec();
            if (interrupted)
                return false;
        }
        QString error;
        QJsonObject state;
        // A retry reconnects, shows the token again when there is one, and needs the state; any
        // failure loops for another try.
        if (openConnection(error) && (authToken.isEmpty() || authenticate(authToken)) && readState(state)) {
            printWatched(state);
            // The new state is printed so the watch shows the full picture after the gap.
            return !interrupted;
        }
        if (interrupted)
            return false;
    }
}

// A route names its ports as the watch knows them now; a new name is taken in before it is shown.
void CtlServerRunner::printWatched(QJsonObject m)
{
    // A state message replaces every name; a label renames one port, its 1-based port turned into
    // the 0-based index.
    const QString kind = m.value(QStringLiteral("class")).toString();
    if (kind == QLatin1String("state"))
        names = CtlPortNames::fromState(m, where);
    else if (kind == QLatin1String("label"))
        names.rename(m.value(QStringLiteral("kind")).toString() == QLatin1String("input"),
                     m.value(QStringLiteral("port")).toInt() - 1, m.value(QStringLiteral("name")).toString());
    if (plan.json) {
        QJsonArray routes;
        // With --json each route gains its port names, its 1-based numbers turned into 0-based
        // indexes for the lookup.
        for (const QJsonValue &v : m.value(QStringLiteral("routes")).toArray()) {
            QJsonObject r = v.toObject();
            r.insert(QStringLiteral("outputName"), names.outputName(r.value(QStringLiteral("output")).toInt() - 1));
            r.insert(QStringLiteral("inputName"), names.inputName(r.value(QStringLiteral("input")).toInt() - 1));
            routes << r;
        }
        // Only messages that carried routes have them replaced, so other messages gain no empty
        // "routes" key.
        if (m.contains(QStringLiteral("routes")))
            m.insert(QStringLiteral("routes"), routes);
        out << QJsonDocument(m).toJson(QJsonDocument::Compact) << '\n';
    } else {
        out << CtlWatchText::line(m, names) << '\n';
    }
    out.flush();
}

bool CtlServerRunner::connected() const
{
    // The socket's type decides which state to check; with no socket the answer is false.
    if (auto *tcp = qobject_cast<QTcpSocket *>(socket))
        return tcp->state() == QAbstractSocket::ConnectedState;
    auto *local = qobject_cast<QLocalSocket *>(socket);
    return local && local->state() == QLocalSocket::ConnectedState;
}

void CtlServerRunner::fail(const QString &message)
{
    // Every message goes to err with the tool's prefix and is flushed at once.
    err << "matrixctl: " << message << '\n';
    err.flush();
}
