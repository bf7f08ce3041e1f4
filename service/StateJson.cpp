#include "StateJson.h"

#include "MatrixState.h"
#include "settings/DeviceFacts.h"

#include <QJsonArray>

namespace {

QString linkStateName(LinkState state)
{
    switch (state) {
    case LinkState::Up: return QStringLiteral("up");
    case LinkState::Failed: return QStringLiteral("failed");
    case LinkState::Lost: return QStringLiteral("lost");
    case LinkState::Reconnecting: return QStringLiteral("reconnecting");
    case LinkState::Closed: break;
    }
    return QStringLiteral("closed");
}

QJsonObject message(const char *kind, const QString &origin = QString())
{
    QJsonObject o{{QStringLiteral("class"), QLatin1String(kind)}};
    if (!origin.isEmpty())
        o.insert(QStringLiteral("origin"), origin);
    return o;
}

} // namespace

QJsonObject StateJson::state(const MatrixState &state, quint64 session)
{
    QJsonObject o = message("state");
    QJsonArray routes, inputs, outputs, locks;
    for (int k = 0; k < DeviceFacts::OutputCount; ++k) {
        routes << route(state, k);
        outputs << state.outputName(k);
        locks << lockSeenBy(state.lockOwner(k), session);
    }
    for (int i = 0; i < DeviceFacts::InputCount; ++i)
        inputs << state.inputName(i);
    o.insert(QStringLiteral("device"), device());
    o.insert(QStringLiteral("link"), linkObject(state));
    o.insert(QStringLiteral("routes"), routes);
    o.insert(QStringLiteral("inputs"), inputs);
    o.insert(QStringLiteral("outputs"), outputs);
    o.insert(QStringLiteral("locks"), locks);
    o.insert(QStringLiteral("wall"), wallObject(state));
    return o;
}

QJsonObject StateJson::routes(const MatrixState &state, const QList<int> &outputs, const QString &origin)
{
    QJsonObject o = message("routes", origin);
    QJsonArray changed;
    for (int k : outputs)
        changed << route(state, k);
    o.insert(QStringLiteral("routes"), changed);
    return o;
}

QJsonObject StateJson::label(const MatrixState &state, bool input, int port, const QString &origin)
{
    QJsonObject o = message("label", origin);
    o.insert(QStringLiteral("kind"), input ? QStringLiteral("input") : QStringLiteral("output"));
    o.insert(QStringLiteral("port"), port + 1);
    o.insert(QStringLiteral("name"), input ? state.inputName(port) : state.outputName(port));
    return o;
}

QJsonObject StateJson::lock(const MatrixState &state, int output, quint64 session, const QString &origin)
{
    QJsonObject o = message("lock", origin);
    o.insert(QStringLiteral("output"), output + 1);
    o.insert(QStringLiteral("lock"), lockSeenBy(state.lockOwner(output), session));
    return o;
}

QJsonObject StateJson::wall(const MatrixState &state, const QString &origin)
{
    QJsonObject o = message("wall", origin);
    o.insert(QStringLiteral("wall"), wallObject(state));
    return o;
}

QJsonObject StateJson::link(const MatrixState &state)
{
    QJsonObject o = message("link");
    o.insert(QStringLiteral("link"), linkObject(state));
    return o;
}

QJsonObject StateJson::presets(const QJsonArray &presets, const QString &origin)
{
    QJsonObject o = message("presets", origin);
    o.insert(QStringLiteral("presets"), presets);
    return o;
}

QString StateJson::outputList(const QList<int> &outputs)
{
    QStringList numbers;
    for (int output : outputs)
        numbers << QString::number(output + 1);
    return numbers.join(QStringLiteral(", "));
}

QJsonObject StateJson::answer(const QJsonValue &id, bool ok, const QString &error)
{
    QJsonObject o = message("answer");
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("ok"), ok);
    if (!ok)
        o.insert(QStringLiteral("error"), error);
    return o;
}

QString StateJson::lockSeenBy(quint64 owner, quint64 session)
{
    if (owner == 0)
        return QStringLiteral("none");
    return owner == session ? QStringLiteral("mine") : QStringLiteral("other");
}

QJsonObject StateJson::route(const MatrixState &state, int output)
{
    return {{QStringLiteral("output"), output + 1},
            {QStringLiteral("input"), state.routes().value(output) + 1},
            {QStringLiteral("reported"), state.routeReported(output)}};
}

QJsonObject StateJson::wallObject(const MatrixState &state)
{
    const matrixStatus w = state.wall();
    return {{QStringLiteral("rows"), w.row},
            {QStringLiteral("columns"), w.column},
            {QStringLiteral("rowGap"), w.rowGap},
            {QStringLiteral("columnGap"), w.columnGap},
            {QStringLiteral("reported"), state.wallReported()}};
}

QJsonObject StateJson::linkObject(const MatrixState &state)
{
    const LinkStatus link = state.link();
    QJsonObject o{{QStringLiteral("up"), state.deviceUp()},
                  {QStringLiteral("state"), linkStateName(link.state)},
                  {QStringLiteral("kind"), link.kind == LinkKind::Serial ? QStringLiteral("serial") : QStringLiteral("tcp")},
                  {QStringLiteral("target"), link.target}};
    if (!link.reason.isEmpty())
        o.insert(QStringLiteral("reason"), link.reason);
    return o;
}

QJsonObject StateJson::device()
{
    return {{QStringLiteral("inputs"), DeviceFacts::InputCount},
            {QStringLiteral("outputs"), DeviceFacts::OutputCount},
            {QStringLiteral("audio"), DeviceFacts::AudioCount},
            {QStringLiteral("wallSideMax"), DeviceFacts::WallSideMax}};
}
