#include "CtlServerRunner.h"

#include "CtlExit.h"
#include "CtlPresets.h"
#include "CtlReport.h"
#include "CtlWatchText.h"
#include "protocol/HexText.h"
#include "protocol/LocalWait.h"
#include "protocol/NetCardReply.h"
#include "service/ControlServer.h"
#include "settings/PresetJson.h"
#include "settings/QuitSignals.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTcpSocket>

namespace {

constexpr int ConnectWaitMs = 2000;
constexpr int LocalProbeMs = 300;

QJsonArray outputsOf(const CtlStep &step)
{
    QJsonArray outputs;
    for (const QString &o : step.texts)
        outputs << o.toInt();
    return outputs;
}

} // namespace

CtlServerRunner::CtlServerRunner(QTextStream &out, QTextStream &err, QObject *parent)
    : QObject(parent), out(out), err(err)
{
}

QString CtlServerRunner::localServiceFor(const CtlPlan &plan)
{
    if (plan.link != CtlPlan::SerialLink && plan.link != CtlPlan::TcpLink)
        return QString();
    const QString name = ControlServer::localNameFor(plan.linkName());
    if (!QFileInfo::exists(name))
        return QString();
    QLocalSocket probe;
    probe.connectToServer(name);
    return probe.waitForConnected(LocalProbeMs) ? name : QString();
}

int CtlServerRunner::run(const CtlPlan &thePlan, const QString &localSocket)
{
    plan = thePlan;
    if (!connectToService(plan, localSocket))
        return CtlExit::Failed;
    const QJsonObject state = nextMessage(ConnectWaitMs);
    if (state.value(QStringLiteral("class")).toString() != QLatin1String("state")) {
        fail(tr("the service at %1 did not send its state").arg(where));
        return CtlExit::Failed;
    }
    for (int i = 0; i < plan.steps.size(); ++i) {
        const CtlStep &step = plan.steps.at(i);
        if (step.kind == CtlStep::Watch) {
            if (plan.json)
                out << QJsonDocument(state).toJson(QJsonDocument::Compact) << '\n';
            else
                out << CtlWatchText::line(state) << '\n';
            out.flush();
            return watch();
        }
        if (!runStep(step, i + 1))
            return exitStatus;
    }
    return CtlExit::Done;
}

bool CtlServerRunner::connectToService(const CtlPlan &plan, const QString &localSocket)
{
    if (!localSocket.isEmpty()) {
        auto *local = new QLocalSocket(this);
        local->connectToServer(localSocket);
        where = localSocket;
        socket = local;
        if (local->waitForConnected(ConnectWaitMs))
            return true;
        fail(tr("cannot reach the service at %1: %2").arg(where, local->errorString()));
        return false;
    }
    auto *tcp = new QTcpSocket(this);
    tcp->connectToHost(plan.host, plan.tcpPort.toUShort());
    where = plan.linkName();
    socket = tcp;
    if (tcp->waitForConnected(ConnectWaitMs))
        return true;
    fail(tr("cannot reach the service at %1: %2").arg(where, tcp->errorString()));
    return false;
}

QJsonObject CtlServerRunner::nextMessage(int waitMs)
{
    for (;;) {
        const int end = partial.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = partial.left(end);
            partial.remove(0, end + 1);
            return QJsonDocument::fromJson(line).object();
        }
        if (!socket->isOpen())
            return QJsonObject();
        LocalWait wait(waitMs);
        const auto more = connect(socket, &QIODevice::readyRead, &wait, &LocalWait::finish);
        const auto gone = connect(socket, &QIODevice::aboutToClose, &wait, &LocalWait::finish);
        auto *tcp = qobject_cast<QTcpSocket *>(socket);
        const auto cut = tcp ? connect(tcp, &QTcpSocket::disconnected, &wait, &LocalWait::finish)
                             : connect(qobject_cast<QLocalSocket *>(socket), &QLocalSocket::disconnected, &wait, &LocalWait::finish);
        if (socket->bytesAvailable() == 0 && wait.exec() == LocalWait::End::TimedOut)
            return QJsonObject();
        disconnect(more);
        disconnect(gone);
        disconnect(cut);
        const QByteArray bytes = socket->isOpen() ? socket->readAll() : QByteArray();
        if (bytes.isEmpty() && !connected())
            return QJsonObject();
        partial += bytes;
    }
}

bool CtlServerRunner::runStep(const CtlStep &step, int id)
{
    QJsonObject req = request(step);
    req.insert(QStringLiteral("id"), id);
    socket->write(QJsonDocument(req).toJson(QJsonDocument::Compact) + '\n');
    const QString name = req.value(QStringLiteral("cmd")).toString();
    for (;;) {
        const QJsonObject m = nextMessage(AnswerWaitMs);
        if (m.isEmpty()) {
            fail(tr("%1: the service at %2 did not answer").arg(name, where));
            exitStatus = CtlExit::Failed;
            return false;
        }
        if (m.value(QStringLiteral("class")).toString() != QLatin1String("answer") || m.value(QStringLiteral("id")).toInt() != id)
            continue; // a change announced meanwhile
        if (!m.value(QStringLiteral("ok")).toBool()) {
            fail(QStringLiteral("%1: %2").arg(name, m.value(QStringLiteral("error")).toString()));
            exitStatus = m.value(QStringLiteral("refused")).toBool() ? CtlExit::BadInput : CtlExit::Failed;
            return false;
        }
        if (report(step, m))
            return true;
        exitStatus = CtlExit::Failed;
        return false;
    }
}

QJsonObject CtlServerRunner::request(const CtlStep &step)
{
    const QList<int> &n = step.numbers;
    const auto cmd = [](const char *name, QJsonObject fields = {}) {
        fields.insert(QStringLiteral("cmd"), QLatin1String(name));
        return fields;
    };
    switch (step.kind) {
    case CtlStep::Route: return cmd("route", {{"input", n.at(0) + 1}, {"outputs", outputsOf(step)}});
    case CtlStep::OneByOne: return cmd("one-by-one");
    case CtlStep::InputHdmi: return cmd("input-signal", {{"input", n.at(0)}});
    case CtlStep::InputDp: return cmd("input-signal", {{"input", "dp"}});
    case CtlStep::Wall: return cmd("wall", {{"rows", n.at(0)}, {"columns", n.at(1)}, {"rowGap", n.at(2)}, {"columnGap", n.at(3)}});
    case CtlStep::Address: return cmd("address", {{"open", n.at(0) == 1}});
    case CtlStep::Turn:
    case CtlStep::NoTurn:
        return cmd("turn", {{"physical", n.at(0)}, {"software", n.at(1)}, {"turned", step.kind == CtlStep::Turn}});
    case CtlStep::Audio: return cmd("audio", {{"audio", n.at(0)}});
    case CtlStep::Resolution: return cmd("resolution", {{"index", n.at(0)}});
    case CtlStep::Status: return cmd("status");
    case CtlStep::NetCardGet: return cmd("netcard.get");
    case CtlStep::NetCardSet: return cmd("netcard.set", {{"ip", step.texts.at(0)}, {"mask", step.texts.at(1)}, {"gateway", step.texts.at(2)}});
    case CtlStep::NetCardReset: return cmd("netcard.reset");
    case CtlStep::Send: return cmd("send", {{"text", step.texts.at(0)}});
    case CtlStep::SendHex: return cmd("send-hex", {{"hex", QString::fromLatin1(step.bytes.toHex())}});
    case CtlStep::PresetList: return cmd("preset.list");
    case CtlStep::PresetSave: return cmd("preset.save", {{"name", step.texts.at(0)}});
    case CtlStep::PresetRecall: return cmd("preset.recall", {{"name", step.texts.at(0)}});
    case CtlStep::PresetDelete: return cmd("preset.delete", {{"name", step.texts.at(0)}});
    case CtlStep::Ports:
    case CtlStep::Watch:
        break;
    }
    return cmd("state");
}

bool CtlServerRunner::report(const CtlStep &step, const QJsonObject &answer)
{
    switch (step.kind) {
    case CtlStep::Status: return reportStatus(answer);
    case CtlStep::NetCardGet: return reportNetCard(answer);
    case CtlStep::PresetList: reportPresets(answer); return true;
    default: return true;
    }
}

bool CtlServerRunner::reportStatus(const QJsonObject &a)
{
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
    for (int k = 0; k < routes.size(); ++k)
        status.routes.insert(k, routes.at(k).toInt() - 1);
    out << CtlReport::status(status, plan.json);
    out.flush();
    return true;
}

bool CtlServerRunner::reportNetCard(const QJsonObject &a)
{
    const QString reply = a.value(QStringLiteral("reply")).toString();
    NetCardReply card;
    if (reply.isEmpty() || !NetCardReply::fromReply(reply, card)) {
        fail(tr("netcard get: no usable reply from the network card"));
        return false;
    }
    out << CtlReport::netCard(card, plan.json);
    out.flush();
    return true;
}

void CtlServerRunner::reportPresets(const QJsonObject &a)
{
    const QJsonArray presets = a.value(QStringLiteral("presets")).toArray();
    for (const QJsonValue &entry : presets) {
        Preset preset;
        QString badKey;
        bool unknownKeys = false;
        if (plan.json)
            out << QJsonDocument(entry.toObject()).toJson(QJsonDocument::Compact) << '\n';
        else if (PresetJson::fromObject(entry.toObject(), preset, badKey, unknownKeys))
            out << CtlPresets::describe(preset) << '\n';
    }
    out.flush();
}

// Prints each change until interrupted (SIGINT, SIGTERM) or until the service goes away.
int CtlServerRunner::watch()
{
    QuitSignals quit;
    bool interrupted = false;
    connect(&quit, &QuitSignals::quitRequested, this, [this, &interrupted] {
        interrupted = true;
        socket->close(); // ends the wait for the next message
    });
    for (;;) {
        const QJsonObject m = nextMessage(AnswerWaitMs);
        if (interrupted)
            return CtlExit::Done;
        if (m.isEmpty()) {
            if (connected())
                continue; // quiet for a while
            fail(tr("watch: the service at %1 went away").arg(where));
            return CtlExit::Failed;
        }
        if (plan.json)
            out << QJsonDocument(m).toJson(QJsonDocument::Compact) << '\n';
        else
            out << CtlWatchText::line(m) << '\n';
        out.flush();
    }
}

bool CtlServerRunner::connected() const
{
    if (auto *tcp = qobject_cast<QTcpSocket *>(socket))
        return tcp->state() == QAbstractSocket::ConnectedState;
    auto *local = qobject_cast<QLocalSocket *>(socket);
    return local && local->state() == QLocalSocket::ConnectedState;
}

void CtlServerRunner::fail(const QString &message)
{
    err << "matrixctl: " << message << '\n';
    err.flush();
}
