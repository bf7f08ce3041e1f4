/*
 * Builds the JSON messages of the control protocol from a MatrixState. Each one is an object whose
 * "class" names its kind, carrying an "origin" when a client's action caused it. state() is the
 * full picture: the device's fixed counts, the link, every route, the port names, the locks and
 * the wall. The smaller builders carry only what changed and reuse the same route, lock, wall and
 * link objects. Ports and outputs are counted from 0 in the code and from 1 in every message.
 * Locks are described from the point of view of the receiving session, so the same lock reads
 * differently to different clients.
 */
#include "StateJson.h"

#include "MatrixState.h"
#include "settings/DeviceFacts.h"
#include "settings/PortDefaults.h"

#include <QJsonArray>

namespace {

QString linkStateName(LinkState state)
{
    switch (state) {
    case LinkState::Up: return QStringLiteral("up");
    case LinkState::Failed: return QStringLiteral("failed");
    case LinkState::Lost: return QStringLiteral("lost");
    case LinkState::Reconnecting: return QStringLiteral("reconnecting");
    // Closed, and any value outside the enum, come out as "closed".
    case LinkState::Closed: break;
    }
    return QStringLiteral("closed");
}

QJsonObject message(const char *kind, const QString &origin = QString())
{
    QJsonObject o{{QStringLiteral("class"), QLatin1String(kind)}};
    // The origin key is left out entirely when empty, rather than sent as an empty string.
    if (!origin.isEmpty())
        o.insert(QStringLiteral("origin"), origin);
    return o;
}

// A port's default name in each language, for a page that speaks one of them.
QJsonObject defaultsOf(bool input, int port)
{
    QJsonObject defaults;
    // One entry per language that PortDefaults knows, keyed by its language name.
    for (const QString &language : PortDefaults::languages())
        defaults.insert(language, PortDefaults::name(input, port, language));
    return defaults;
}

} // namespace

QJsonObject StateJson::state(const MatrixState &state, quint64 session)
{
    QJsonObject o = message("state");
    QJsonArray routes, locks;
    for (int k = 0; k < DeviceFacts::OutputCount; ++k) {
        routes << route(state, k);
        // Locks depend on session: the client that owns a lock sees "mine", every other client
        // sees "other".
        locks << lockSeenBy(state.lockOwner(k), session);
    }
    o.insert(QStringLiteral("device"), device());
    o.insert(QStringLiteral("link"), linkObject(state));
    o.insert(QStringLiteral("routes"), routes);
    insertNames(o, state, true, QStringLiteral("input"));
    insertNames(o, state, false, QStringLiteral("output"));
    o.insert(QStringLiteral("locks"), locks);
    o.insert(QStringLiteral("wall"), wallObject(state));
    return o;
}

QJsonObject StateJson::routes(const MatrixState &state, const QList<int> &outputs, const QString &origin)
{
    QJsonObject o = message("routes", origin);
    QJsonArray changed;
    // Only the outputs listed, in the given order; an empty list gives an empty "routes" array.
    for (int k : outputs)
        changed << route(state, k);
    o.insert(QStringLiteral("routes"), changed);
    return o;
}

QJsonObject StateJson::label(const MatrixState &state, bool input, int port, const QString &origin)
{
    QJsonObject o = message("label", origin);
    o.insert(QStringLiteral("kind"), input ? QStringLiteral("input") : QStringLiteral("output"));
    // Shifted to the 1-based numbering of the protocol: port 0 is sent as 1.
    o.insert(QStringLiteral("port"), port + 1);
    o.insert(QStringLiteral("name"), state.name(input, port));
    o.insert(QStringLiteral("named"), state.isNamed(input, port));
    o.insert(QStringLiteral("defaults"), defaultsOf(input, port));
    return o;
}

// "inputs": the names as Videohub shows them (English defaults for unnamed ports), "inputNamed":
// whether the operator named each, "inputDefaults": each one's default in every language.
void StateJson::insertNames(QJsonObject &o, const MatrixState &state, bool input, const QString &kind)
{
    QJsonArray names, named, defaults;
    // Inputs and outputs are counted separately, using the device's fixed counts.
    const int count = input ? DeviceFacts::InputCount : DeviceFacts::OutputCount;
    for (int port = 0; port < count; ++port) {
        names << state.name(input, port);
        named << state.isNamed(input, port);
        defaults << defaultsOf(input, port);
    }
    // The key names are built from kind: "input" gives "inputs", "inputNamed" and "inputDefaults".
    o.insert(kind + QLatin1Char('s'), names);
    o.insert(kind + QStringLiteral("Named"), named);
    o.insert(kind + QStringLiteral("Defaults"), defaults);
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
    // Gives a readable list with 1-based numbers: outputs {0, 2} give "1, 3".
    return numbers.join(QStringLiteral(", "));
}

QJsonObject StateJson::answer(const QJsonValue &id, bool ok, const QString &error)
{
    QJsonObject o = message("answer");
    // The request's id is echoed back as the same JSON value, so the client can match answers to
    // the requests it sent.
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("ok"), ok);
    // The error key appears only on failure.
    if (!ok)
        o.insert(QStringLiteral("error"), error);
    return o;
}

QString StateJson::lockSeenBy(quint64 owner, quint64 session)
{
    // Owner 0 means nobody holds the lock. With owner 7, session 7 sees "mine" and session 3 sees
    // "other".
    if (owner == 0)
        return QStringLiteral("none");
    return owner == session ? QStringLiteral("mine") : QStringLiteral("other");
}

QJsonObject StateJson::route(const MatrixState &state, int output)
{
    // Output and input are both shifted to 1-based numbering. "reported" carries the state's
    // routeReported() value for this output alongside the route.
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
    // The reason is sent only when there is one.
    if (!link.reason.isEmpty())
        o.insert(QStringLiteral("reason"), link.reason);
    return o;
}

QJsonObject StateJson::device()
{
    // These are the device's fixed capacities from DeviceFacts, not values read from the state.
    return {{QStringLiteral("inputs"), DeviceFacts::InputCount},
            {QStringLiteral("outputs"), DeviceFacts::OutputCount},
            {QStringLiteral("audio"), DeviceFacts::AudioCount},
            {QStringLiteral("wallSideMax"), DeviceFacts::WallSideMax}};
}
