/*
 * Turns each JSON-line request of one client into a checked, audited action on the matrix service,
 * answers it, and streams state changes to that client. handleMessage parses a line, then
 * handleRequest finds its row in Commands, enforces proof and the Engineer role, and calls a do*
 * handler. A handler either answers at once through Handled or hands a device operation to the
 * service's queue, whose callback answers later. Every answer and pushed update leaves through the
 * sink given at construction. An unproven caller may run only auth and ping and is closed after a
 * timeout or too many wrong tokens; once proven it gets the full state, then each change.
 */
#include "ControlSession.h"

#include "AccessGate.h"
#include "AuditLog.h"
#include "ClientConnection.h"
#include "MatrixService.h"
#include "PresetWatch.h"
#include "StateJson.h"
#include "protocol/DottedAddress.h"
#include "protocol/HexText.h"
#include "protocol/NetCardReply.h"
#include "protocol/PresetRecall.h"
#include "protocol/protocoladapter.h"
#include "settings/DeviceFacts.h"
#include "settings/OutputResolution.h"
#include "settings/PresetJson.h"
#include "settings/PortName.h"
#include "settings/PresetStore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// How much of a client's text an error or a log line quotes.
constexpr int QuotedMax = 64;

// A whole number in [min, max] under key; error names the key when it is missing or out of range.
bool numberArg(const QJsonObject &r, const char *key, int min, int max, int &value, QString &error)
{
    const QJsonValue v = r.value(QLatin1String(key));
    const double d = v.toDouble();
    // The range first: a number past int's range must not be converted to one.
    if (!v.isDouble() || d < min || d > max || d != std::floor(d)) {
        // Example: {"input": 2.5} fails the floor test and {"input": "3"} fails isDouble(); both
        // get this text naming the key and the bounds.
        error = QObject::tr("\"%1\" must be a whole number from %2 to %3").arg(QLatin1String(key)).arg(min).arg(max);
        return false;
    }
    // d is whole and inside [min, max], both ints, so the cast keeps its value exactly.
    value = int(d);
    return true;
}

bool textArg(const QJsonObject &r, const char *key, QString &value, QString &error)
{
    const QJsonValue v = r.value(QLatin1String(key));
    // Only a JSON string passes; a number or null is refused rather than converted, while an empty
    // string is accepted here.
    if (!v.isString()) {
        error = QObject::tr("\"%1\" must be a text").arg(QLatin1String(key));
        return false;
    }
    value = v.toString();
    return true;
}

bool boolArg(const QJsonObject &r, const char *key, bool &value, QString &error)
{
    const QJsonValue v = r.value(QLatin1String(key));
    // No coercion: 1, "true" or a missing key are all refused.
    if (!v.isBool()) {
        error = QObject::tr("\"%1\" must be true or false").arg(QLatin1String(key));
        return false;
    }
    value = v.toBool();
    return true;
}

ControlSession::Handled refused(const QString &error)
{
    // An empty reason becomes "refused", so a handler passing presetStoreError() of a store that
    // reports None still sends a non-empty refusal.
    return {false, error.isEmpty() ? QObject::tr("refused") : error, {}};
}

ControlSession::Handled done(const QJsonObject &fields = {})
{
    // later is false, so handleRequest answers ok with these fields right away.
    return {false, QString(), fields};
}

// A refusal for want of a role; the answer names the role (over HTTP a 403).
ControlSession::Handled needsRole(AccessRole::Level role, const QString &what, const QString &held)
{
    // The needs field carries the role's name, so a client can read which role was missing without
    // parsing the text.
    return {false,
            QObject::tr("%1 needs the %2 role; this client is an %3").arg(what, AccessRole::name(role), held),
            {{QStringLiteral("needs"), AccessRole::name(role)}}};
}

QString seconds(int ms)
{
    // Milliseconds to seconds with fractions kept: 1500 gives "1.5" and 30000 gives "30".
    return QString::number(ms / 1000.0);
}

// The three status queries; whether the wall reply was usable (the route reply's is the result).
bool readDeviceStatus(protocoladapter &device, bool &wallRead)
{
    // The flag is reset, then any onreceive emitted while readStatus() runs sets it; the lambda
    // holds wallRead by reference, which stays valid because the connection is cut before
    // returning.
    wallRead = false;
    const auto seen = QObject::connect(&device, &protocoladapter::onreceive, [&wallRead](matrixStatus) { wallRead = true; });
    const bool routesRead = device.readStatus();
    QObject::disconnect(seen);
    return routesRead;
}

QJsonObject statusFields(protocoladapter &device, const MatrixState &state, bool wallRead)
{
    QJsonArray routes;
    // The table maps 0-based output to 0-based input in key order, so routes lists each output's
    // input 1-based: {0:2, 1:0} gives [3, 1].
    const QMap<int, int> table = device.currentRouteTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        routes << it.value() + 1;
    const matrixStatus w = state.wall();
    // routesRead comes from the device's record of its last route reply, wallRead from the signal
    // watched in readDeviceStatus; the wall numbers are taken from the service state.
    return {{QStringLiteral("routesRead"), device.lastRouteReplyRead()},
            {QStringLiteral("wallRead"), wallRead},
            {QStringLiteral("routes"), routes},
            {QStringLiteral("turnMask"), device.currentTurnMask()},
            {QStringLiteral("wall"), QJsonObject{{QStringLiteral("rows"), w.row}, {QStringLiteral("columns"), w.column},
                                                 {QStringLiteral("rowGap"), w.rowGap}, {QStringLiteral("columnGap"), w.columnGap}}}};
}


QString presetStoreError(const PresetStore &store)
{
    // Maps the store's last error to a client-facing text; None yields an empty string, which
    // refused() turns into "refused".
    switch (store.error()) {
    case PresetStore::Error::NoSuchPreset: return QObject::tr("there is no such preset");
    case PresetStore::Error::NameTaken: return QObject::tr("a preset of that name exists");
    case PresetStore::Error::BadName: return QObject::tr("a preset name is 1 to %1 printable characters").arg(Preset::NameMaxLength);
    case PresetStore::Error::NothingHeld: return QObject::tr("the preset would hold nothing");
    case PresetStore::Error::OutOfRange: return QObject::tr("%1 is out of the device's range").arg(store.badKey());
    case PresetStore::Error::FileStuck: return QObject::tr("presets.json cannot be read and is left as it is");
    case PresetStore::Error::WriteFailed: return QObject::tr("presets.json could not be written: %1").arg(store.systemError());
    case PresetStore::Error::Locked: return QObject::tr("presets.json is held by another program; try again");
    case PresetStore::Error::TooLarge:
        // MaxFileSize is shown in whole MiB by integer division.
        return QObject::tr("presets.json would grow past %1 MiB, more than can be read back; delete presets first")
            .arg(PresetStore::MaxFileSize / (1024 * 1024));
    case PresetStore::Error::None: break;
    }
    return QString();
}

} // namespace

// What each command needs: a client proves who it is first (off loopback), then its role decides.
const ControlSession::CommandRow ControlSession::Commands[] = {
    {"auth", &ControlSession::doAuth, Need::Anyone, false},
    {"route", &ControlSession::doRoute, Need::Operator, true},
    {"routes", &ControlSession::doRoutes, Need::Operator, true},
    {"one-by-one", &ControlSession::doOneByOne, Need::Operator, true},
    {"input-signal", &ControlSession::doInputSignal, Need::Operator, true},
    {"wall", &ControlSession::doWall, Need::Operator, true},
    {"address", &ControlSession::doAddress, Need::Operator, true},
    {"turn", &ControlSession::doTurn, Need::Operator, true},
    {"audio", &ControlSession::doAudio, Need::Operator, true},
    {"resolution", &ControlSession::doResolution, Need::Operator, true},
    {"status", &ControlSession::doStatus, Need::Operator, false},
    {"state", &ControlSession::doState, Need::Operator, false},
    {"label.set", &ControlSession::doLabel, Need::Operator, true},
    {"lock", &ControlSession::doLock, Need::Operator, true},
    {"netcard.get", &ControlSession::doNetCardGet, Need::Operator, false},
    {"netcard.set", &ControlSession::doNetCardSet, Need::Engineer, true},
    {"netcard.reset", &ControlSession::doNetCardReset, Need::Engineer, true},
    {"send", &ControlSession::doSend, Need::Engineer, true},
    {"send-hex", &ControlSession::doSendHex, Need::Engineer, true},
    {"preset.list", &ControlSession::doPresetList, Need::Operator, false},
    {"preset.save", &ControlSession::doPresetSave, Need::Operator, true},
    {"preset.recall", &ControlSession::doPresetRecall, Need::Operator, true},
    {"preset.rename", &ControlSession::doPresetRename, Need::Operator, true},
    {"preset.delete", &ControlSession::doPresetDelete, Need::Operator, true},
    {"ping", &ControlSession::doPing, Need::Anyone, false},
    {"clients.list", &ControlSession::doClientsList, Need::Engineer, false},
    {"clients.revoke", &ControlSession::doClientsRevoke, Need::Engineer, true},
    {"pair.code", &ControlSession::doPairCode, Need::Engineer, false},
    {"log", &ControlSession::doLog, Need::Operator, false},
};

ControlSession::ControlSession(ClientConnection *connection, const Caller &caller, MatrixService &service, QObject *parent)
    : ControlSession(QStringLiteral("control %1").arg(connection->peerName()), caller,
                     [connection = QPointer<ClientConnection>(connection)](const QJsonObject &message) {
                         // The sink holds the connection through a QPointer, so a message sent
                         // after the connection was destroyed is dropped instead of written.
                         if (connection)
                             connection->send(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
                     },
                     Feed::StateAndChanges, service, parent)
{
    // Each received line becomes a request; when the connection goes, the session deletes itself
    // later and its destructor releases its locks.
    connect(connection, &ClientConnection::lineReceived, this, &ControlSession::handleMessage);
    connect(connection, &ClientConnection::gone, this, &QObject::deleteLater);
    // proven and closeRequested let the session steer the connection without owning it: proof
    // marks it, a close request finishes it with the given reason.
    connect(this, &ControlSession::proven, connection, &ClientConnection::markProven);
    connect(this, &ControlSession::closeRequested, connection, &ClientConnection::finish);
    // A caller already proven on arrival never needs auth, so proven would never fire for it; the
    // connection is marked here instead.
    if (this->caller.proven())
        connection->markProven();
}

ControlSession::ControlSession(const QString &clientName, const Caller &caller, Sink sink, Feed feed, MatrixService &service,
                               QObject *parent)
    : QObject(parent), sink(std::move(sink)), feed(feed), service(service), caller(caller), where(clientName),
      local(caller.proven() && caller.name.isEmpty())
{
    // Each session takes a fresh session number from the service; lock ownership and the state
    // messages built for this client are keyed by it. local, set just above, means proven without
    // a name, and doAuth keeps such a caller's role.
    client = {service.newSession(), clientName, caller.role};
    nameClient();
    // Revocations are heard from the start, even before proof; onRevoked acts only once
    // caller.name is set.
    connect(&service.access(), &AccessGate::revoked, this, &ControlSession::onRevoked);
    // An unproven caller gets a deadline and no state until it proves itself; a proven one gets
    // the state at once.
    if (!caller.proven())
        awaitProof();
    else
        startFeed();
}

// The client's name, where it is, and what it may do, for the log, the origins and the queue.
void ControlSession::nameClient()
{
    // Example: a caller "tablet" on "control local" is logged as "tablet (control local)"; an
    // unnamed caller is just where.
    client.name = caller.name.isEmpty() ? where : QStringLiteral("%1 (%2)").arg(caller.name, where);
    // The role is copied again because doAuth may have changed it.
    client.role = caller.role;
}

void ControlSession::startFeed()
{
    // feeding makes this run once, so the call handleRequest makes after every proven request adds
    // no duplicate connections; AnswersOnly sessions never stream.
    if (feeding || feed == Feed::AnswersOnly)
        return;
    feeding = true;
    // The full snapshot goes before subscribing, so the client has a base for the changes that
    // follow.
    send(StateJson::state(service.state(), client.session));
    followState();
}

// A client that has not proven itself in time is told so and closed.
void ControlSession::awaitProof()
{
    // The wait comes from the access gate and is read once, when the session starts.
    const int waitMs = service.access().authTimeoutMs();
    // The timer has this as its context, so it never fires for a destroyed session; a caller that
    // proved itself meanwhile makes it a no-op.
    QTimer::singleShot(waitMs, this, [this, waitMs] {
        if (caller.proven())
            return;
        // The client first gets an id-less refusal, then the connection is asked to close with a
        // reason for the log.
        refuse(QJsonValue(), tr("no token came within %1 s; the connection is closed").arg(seconds(waitMs)));
        emit closeRequested(tr("it showed no token within %1 s").arg(seconds(waitMs)));
    });
}

void ControlSession::onRevoked(const QStringList &names)
{
    // An unnamed caller is never closed by revocation; only a session whose proven name is in the
    // list is.
    if (!caller.name.isEmpty() && names.contains(caller.name))
        emit closeRequested(tr("the client \"%1\" was revoked").arg(caller.name));
}

ControlSession::~ControlSession()
{
    // The locks' release is announced; this session, half gone with its transport, hears none of it.
    disconnect(&service.state(), nullptr, this, nullptr);
    // Locks held under this session number are freed so other clients may take those outputs.
    service.state().releaseLocks(client.session, client.name);
}

QStringList ControlSession::commandNames()
{
    // Names in the order of the Commands table, the only list of what handleRequest accepts.
    QStringList names;
    for (const CommandRow &row : Commands)
        names << QLatin1String(row.name);
    return names;
}

void ControlSession::followState()
{
    // Each connection has this as its context, so it ends with the session; the state is captured
    // by reference because the service owns it.
    MatrixState &state = service.state();
    connect(&state, &MatrixState::routesChanged, this, [this, &state](const QList<int> &outputs, const QString &origin) {
        send(StateJson::routes(state, outputs, origin));
    });
    connect(&state, &MatrixState::inputNameChanged, this, [this, &state](int port, const QString &origin) {
        send(StateJson::label(state, true, port, origin));
    });
    connect(&state, &MatrixState::outputNameChanged, this, [this, &state](int port, const QString &origin) {
        send(StateJson::label(state, false, port, origin));
    });
    connect(&state, &MatrixState::lockChanged, this, [this, &state](int output, const QString &origin) {
        // Lock messages are built with client.session, unlike the other pushes, so each session
        // gets its own view of who holds a lock.
        send(StateJson::lock(state, output, client.session, origin));
    });
    connect(&state, &MatrixState::wallChanged, this, [this, &state](const QString &origin) {
        send(StateJson::wall(state, origin));
    });
    connect(&state, &MatrixState::linkChanged, this, [this, &state] { send(StateJson::link(state)); });
    // Preset changes come from PresetWatch, not from the state.
    connect(&service.presets(), &PresetWatch::presetsChanged, this, [this](const QJsonArray &presets, const QString &origin) {
        send(StateJson::presets(presets, origin));
    });
}

void ControlSession::send(const QJsonObject &message)
{
    // Every outgoing message, answer or push, passes through the sink chosen at construction.
    sink(message);
}

void ControlSession::answer(const QJsonValue &id, bool ok, const QString &error, const QJsonObject &fields)
{
    // Extra fields are merged over the answer's keys; one with the same key as a key
    // StateJson::answer set replaces it.
    QJsonObject message = StateJson::answer(id, ok, error);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        message.insert(it.key(), it.value());
    send(message);
}

// A request refused before anything was sent: matrixctl tells it from a device failure.
void ControlSession::refuse(const QJsonValue &id, const QString &error, QJsonObject fields)
{
    // refused is added only here; a device failure answered through answer() lacks it.
    fields.insert(QStringLiteral("refused"), true);
    answer(id, false, error, fields);
}

void ControlSession::handleMessage(const QByteArray &text)
{
    // Blank or whitespace-only lines, such as a bare newline, are ignored without an answer.
    if (text.trimmed().isEmpty())
        return;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parseError);
    // Valid JSON that is not an object, such as an array, is refused too; no id can be read, so
    // the answer carries none.
    if (!doc.isObject()) {
        refuse(QJsonValue(), tr("not a JSON object: %1").arg(parseError.errorString()));
        return;
    }
    handleRequest(doc.object());
}

void ControlSession::handleRequest(const QJsonObject &request)
{
    // id may be any JSON value or absent and is echoed back as is; cmd is empty when missing or
    // not a string, and then matches no row.
    const QJsonValue id = request.value(QStringLiteral("id"));
    const QString cmd = request.value(QStringLiteral("cmd")).toString();
    const CommandRow *row = std::find_if(std::begin(Commands), std::end(Commands),
                                         [&cmd](const CommandRow &r) { return cmd == QLatin1String(r.name); });
    const bool known = row != std::end(Commands);
    // Before proof only Anyone rows run; an unproven client sending an unknown command gets the
    // token message, not "unknown command".
    if (!caller.proven() && (!known || row->need != Need::Anyone))
        return refuse(id, AccessGate::needsTokenText(tr("{\"cmd\":\"auth\",\"token\":\"…\"} before anything else")));
    // The name is cut to QuotedMax characters before it is echoed.
    if (!known)
        return refuse(id, tr("unknown command \"%1\"").arg(cmd.left(QuotedMax)));
    // Only changing commands keep the request, id dropped, for the audit log and the queue; for
    // the others asked is emptied so a previous request's copy is not reused.
    asked = row->changes ? request : QJsonObject();
    asked.remove(QStringLiteral("id"));
    Handled handled;
    // Only Engineer rows are checked here; Operator rows need just a proven caller, and finer
    // checks such as forcing a lock stay in the handlers.
    if (row->need == Need::Engineer && !AccessRole::allows(caller.role, AccessRole::Engineer))
        handled = needsRole(AccessRole::Engineer, QStringLiteral("\"%1\"").arg(cmd), caller.role);
    else
        handled = (this->*row->handler)(request, id);
    // A queued handler returns later=true and its answer comes from the queue callback, so nothing
    // is sent here.
    if (handled.later)
        return; // the queue keeps the record
    // Immediate changing commands, role refusals and argument refusals included, are audited with
    // their outcome.
    if (row->changes)
        service.audit().record(client, asked, handled.error.isEmpty(), handled.error);
    if (handled.error.isEmpty())
        answer(id, true, QString(), handled.fields);
    else
        refuse(id, handled.error, handled.fields);
    // A client that just proved itself gets the state now, after its answer.
    if (caller.proven())
        startFeed();
}

void ControlSession::queueRoutes(const QMap<int, int> &routes, const QJsonValue &id)
{
    // The queue may answer after the session is gone, so the callback holds a QPointer and does
    // nothing then.
    QPointer<ControlSession> self(this);
    // queuing is true only while route() itself runs: an answer given inside that call is a
    // refusal, any later one reports the device outcome.
    auto queuing = std::make_shared<bool>(true);
    service.queue().route(routes, client, [self, id, queuing](bool ok, const QString &why) {
        if (!self)
            return;
        if (*queuing) // answered before anything went out: a lock held elsewhere, a full queue
            self->refuse(id, why);
        else
            self->answer(id, ok, why);
    }, asked);
    *queuing = false;
}

// Hands a device operation to the command queue and answers when it finishes; fill adds answer
// fields only on success, and routeFrameSets, when given, sends it through runRouteFrame with
// those outputs. Returns later=true so handleRequest sends nothing itself.
ControlSession::Handled ControlSession::queued(const QJsonValue &id, const QString &what,
                                               const CommandQueue::Operation &operation,
                                               const std::function<void(QJsonObject &)> &fill,
                                               const std::optional<QList<int>> &routeFrameSets)
{
    // fields is shared by the run and answer closures, which outlive this call: run fills it,
    // answer sends it.
    auto fields = std::make_shared<QJsonObject>();
    auto queuing = std::make_shared<bool>(true);
    QPointer<ControlSession> self(this);
    const CommandQueue::Operation run = [operation, fill, fields](protocoladapter &device) {
        const bool ok = operation(device);
        if (ok && fill)
            fill(*fields);
        return ok;
    };
    const CommandQueue::Answer answer = [self, id, fields, queuing](bool ok, const QString &error) {
        if (!self)
            return;
        if (*queuing) // a full queue answers at once
            self->refuse(id, error);
        else
            self->answer(id, ok, error, *fields);
    };
    if (routeFrameSets)
        service.queue().runRouteFrame(what, run, *routeFrameSets, client, answer, asked);
    else
        service.queue().run(what, run, client, answer, asked);
    *queuing = false;
    return {true, QString(), {}};
}

ControlSession::Handled ControlSession::doRoute(const QJsonObject &r, const QJsonValue &id)
{
    int input = 0;
    QString error;
    // Client numbers are 1-based: {"input":2,"outputs":[1,3]} becomes the map {0:1, 2:1}, output
    // to input, both 0-based.
    if (!numberArg(r, "input", 1, DeviceFacts::InputCount, input, error))
        return refused(error);
    const QJsonArray outputs = r.value(QStringLiteral("outputs")).toArray();
    // The count limit is checked on the raw list; duplicates pass it and collapse into one map
    // entry, so [1,1] routes output 1 once.
    if (outputs.isEmpty() || outputs.size() > DeviceFacts::OutputCount)
        return refused(tr("\"outputs\" must list 1 to %1 outputs").arg(DeviceFacts::OutputCount));
    QMap<int, int> routes;
    for (const QJsonValue &v : outputs) {
        int output = 0;
        if (!numberArg({{QStringLiteral("output"), v}}, "output", 1, DeviceFacts::OutputCount, output, error))
            return refused(error);
        routes.insert(output - 1, input - 1);
    }
    queueRoutes(routes, id);
    return {true, QString(), {}};
}

ControlSession::Handled ControlSession::doRoutes(const QJsonObject &r, const QJsonValue &id)
{
    const QJsonArray inputs = r.value(QStringLiteral("routes")).toArray();
    // Exactly one entry per output, indexed by position: [2,2,1,...] puts input 2 on outputs 1 and
    // 2.
    if (inputs.size() != DeviceFacts::OutputCount)
        return refused(tr("\"routes\" must list the input of each of the %1 outputs").arg(DeviceFacts::OutputCount));
    QMap<int, int> routes;
    QString error;
    for (int k = 0; k < inputs.size(); ++k) {
        int input = 0;
        // Each element is wrapped in a one-key object so numberArg can check it and name the key
        // in its error.
        if (!numberArg({{QStringLiteral("input"), inputs.at(k)}}, "input", 1, DeviceFacts::InputCount, input, error))
            return refused(error);
        routes.insert(k, input - 1);
    }
    queueRoutes(routes, id);
    return {true, QString(), {}};
}

ControlSession::Handled ControlSession::doOneByOne(const QJsonObject &, const QJsonValue &id)
{
    QList<int> outputs;
    // Outputs 0 to OneByOneCount - 1 go to the route frame; the device command itself takes no
    // arguments.
    for (int output = 0; output < DeviceFacts::OneByOneCount; ++output)
        outputs << output;
    return queued(id, tr("inputs one by one"), [](protocoladapter &d) { return d.switchOneByOne(); }, {}, outputs);
}

ControlSession::Handled ControlSession::doInputSignal(const QJsonObject &r, const QJsonValue &id)
{
    // "dp" is checked first, as a string; any other value must be an HDMI number, and any failure
    // gets the combined text rather than numberArg's.
    if (r.value(QStringLiteral("input")).toString() == QLatin1String("dp"))
        return queued(id, tr("input signal DP"), [](protocoladapter &d) { return d.selectDpSignal(); });
    int hdmi = 0;
    QString error;
    if (!numberArg(r, "input", 1, 4, hdmi, error))
        return refused(tr("\"input\" must be 1 to 4 (HDMI) or \"dp\""));
    return queued(id, tr("input signal HDMI%1").arg(hdmi), [hdmi](protocoladapter &d) { return d.setInputSignal(hdmi); });
}

ControlSession::Handled ControlSession::doWall(const QJsonObject &r, const QJsonValue &id)
{
    matrixStatus w;
    QString error;
    // The checks stop at the first failure, so error names the first bad key; gaps may be 0, sides
    // may not.
    if (!numberArg(r, "rows", 1, DeviceFacts::WallSideMax, w.row, error)
        || !numberArg(r, "columns", 1, DeviceFacts::WallSideMax, w.column, error)
        || !numberArg(r, "rowGap", 0, DeviceFacts::GapMax, w.rowGap, error)
        || !numberArg(r, "columnGap", 0, DeviceFacts::GapMax, w.columnGap, error))
        return refused(error);
    // w is captured by value, so the queued operation uses the checked numbers after this call
    // returns.
    return queued(id, tr("wall %1 × %2").arg(w.row).arg(w.column), [w](protocoladapter &d) {
        return d.setSpliceModel(w.row, w.column, w.rowGap, w.columnGap);
    });
}

ControlSession::Handled ControlSession::doAddress(const QJsonObject &r, const QJsonValue &id)
{
    bool open = false;
    QString error;
    if (!boolArg(r, "open", open, error))
        return refused(error);
    return queued(id, open ? tr("show addresses") : tr("hide addresses"),
                  [open](protocoladapter &d) { return d.setSpliceAddressOpen(open); });
}

ControlSession::Handled ControlSession::doTurn(const QJsonObject &r, const QJsonValue &id)
{
    int physical = 0, software = 0;
    // turned picks the command: true turns the display, false sends spliceAddrDone with the same
    // two addresses.
    bool turned = true;
    QString error;
    if (!numberArg(r, "physical", 1, DeviceFacts::AddressCount, physical, error)
        || !numberArg(r, "software", 1, DeviceFacts::AddressCount, software, error)
        || !boolArg(r, "turned", turned, error))
        return refused(error);
    return queued(id, tr("turn display %1").arg(physical), [physical, software, turned](protocoladapter &d) {
        return turned ? d.spliceAddrTurn(physical, software) : d.spliceAddrDone(physical, software);
    });
}

ControlSession::Handled ControlSession::doAudio(const QJsonObject &r, const QJsonValue &id)
{
    int audio = 0;
    QString error;
    if (!numberArg(r, "audio", 1, DeviceFacts::AudioCount, audio, error))
        return refused(error);
    return queued(id, tr("audio UA%1").arg(audio), [audio](protocoladapter &d) { return d.switchAudio(audio); });
}

ControlSession::Handled ControlSession::doResolution(const QJsonObject &r, const QJsonValue &id)
{
    int index = 0;
    QString error;
    // index is 0-based, unlike ports: 0 to OutputResolution::Count - 1.
    if (!numberArg(r, "index", 0, OutputResolution::Count - 1, index, error))
        return refused(error);
    return queued(id, tr("resolution %1").arg(index), [index](protocoladapter &d) { return d.setResolution(index); });
}

ControlSession::Handled ControlSession::doStatus(const QJsonObject &, const QJsonValue &id)
{
    MatrixState *state = &service.state();
    // wallRead is shared so the read step can set it and the fill step report it.
    auto wallRead = std::make_shared<bool>(false);
    auto read = [wallRead](protocoladapter &d) {
        readDeviceStatus(d, *wallRead); // what was not read is said in the answer's fields
        // The result is the link, not the read: a device that stays connected answers ok even with
        // routesRead or wallRead false.
        return d.isConnected();
    };
    // The session may be gone by the time the device answered: nothing of it is used then.
    protocoladapter *device = &service.device();
    // fill runs only when read returned true, so a disconnected device gets no status fields.
    return queued(id, tr("read the status"), read, [device, state, wallRead](QJsonObject &fields) {
        fields = statusFields(*device, *state, *wallRead);
    });
}

ControlSession::Handled ControlSession::doState(const QJsonObject &, const QJsonValue &)
{
    // No device traffic: the snapshot comes from the service state, shaped for this session.
    return done({{QStringLiteral("state"), StateJson::state(service.state(), client.session)}});
}

ControlSession::Handled ControlSession::doLabel(const QJsonObject &r, const QJsonValue &)
{
    const QString kind = r.value(QStringLiteral("kind")).toString();
    // kind decides both the port range and which name table is written.
    const bool input = kind == QLatin1String("input");
    if (!input && kind != QLatin1String("output"))
        return refused(tr("\"kind\" must be \"input\" or \"output\""));
    int port = 0;
    QString name, error;
    const int count = input ? DeviceFacts::InputCount : DeviceFacts::OutputCount;
    if (!numberArg(r, "port", 1, count, port, error) || !textArg(r, "name", name, error))
        return refused(error);
    // PortName::refusal gives an empty string for an acceptable name; anything else is the reason
    // sent back.
    const QString refusal = PortName::refusal(name);
    if (!refusal.isEmpty())
        return refused(refusal);
    MatrixState &state = service.state();
    // Ports are stored 0-based; client.name is passed as the change's origin.
    const bool saved = input ? state.setInputName(port - 1, name, client.name) : state.setOutputName(port - 1, name, client.name);
    return saved ? done() : refused(tr("%1 could not be written").arg(QStringLiteral("AliasConfig.ini")));
}

ControlSession::Handled ControlSession::doLock(const QJsonObject &r, const QJsonValue &)
{
    int output = 0;
    QString how, error;
    if (!numberArg(r, "output", 1, DeviceFacts::OutputCount, output, error) || !textArg(r, "lock", how, error))
        return refused(error);
    // Locks are owned by client.session and released in the destructor, so an answers-only session
    // may not take one.
    if (feed == Feed::AnswersOnly)
        return refused(tr("a lock is held by a connected client (WebSocket or control port), not by a single request"));
    MatrixState &state = service.state();
    // 0 means unlocked; this session's own number means it holds the lock.
    const quint64 owner = state.lockOwner(output - 1);
    if (how == QLatin1String("lock")) {
        // Locking an output this session already holds just sets the same owner again.
        if (owner != 0 && owner != client.session)
            return refused(tr("output %1 is locked by another client").arg(output));
        state.setLock(output - 1, client.session, client.name);
    } else if (how == QLatin1String("unlock")) {
        if (owner != 0 && owner != client.session)
            return refused(tr("output %1 is locked by another client; \"force\" opens it").arg(output));
        // Unlocking a free output is allowed and sets owner 0 again.
        state.setLock(output - 1, 0, client.name);
    } else if (how == QLatin1String("force")) {
        // Opening another's lock is an engineer's; a lock of one's own is opened with "unlock".
        if (owner != 0 && owner != client.session && !AccessRole::allows(caller.role, AccessRole::Engineer))
            return needsRole(AccessRole::Engineer, tr("forcing another's lock"), caller.role);
        state.setLock(output - 1, 0, client.name);
    } else {
        return refused(tr("\"lock\" must be \"lock\", \"unlock\" or \"force\""));
    }
    return done();
}

ControlSession::Handled ControlSession::doNetCardGet(const QJsonObject &, const QJsonValue &id)
{
    auto reply = std::make_shared<QString>();
    // The reply is shared between the two closures; ok reflects whether the device stayed
    // connected, not what the reply holds.
    return queued(
        id, tr("read the network card"),
        [reply](protocoladapter &d) {
            *reply = d.queryNetCard();
            return d.isConnected();
        },
        [reply](QJsonObject &fields) { fields.insert(QStringLiteral("reply"), *reply); });
}

ControlSession::Handled ControlSession::doNetCardSet(const QJsonObject &r, const QJsonValue &id)
{
    QString ip, mask, gateway, error;
    if (!textArg(r, "ip", ip, error) || !textArg(r, "mask", mask, error) || !textArg(r, "gateway", gateway, error))
        return refused(error);
    // All three must be dotted addresses before anything is queued; the first bad one is quoted,
    // cut to QuotedMax characters.
    for (const QString &address : {ip, mask, gateway}) {
        if (!DottedAddress::isValid(address))
            return refused(tr("\"%1\" is not a dotted address (four numbers 0-255)").arg(address.left(QuotedMax)));
    }
    return queued(id, tr("set the network card"), [ip, mask, gateway](protocoladapter &d) { return d.setNetCard(ip, mask, gateway); });
}

ControlSession::Handled ControlSession::doNetCardReset(const QJsonObject &, const QJsonValue &id)
{
    return queued(id, tr("reset the network card"), [](protocoladapter &d) { return d.resetNetCard(); });
}

ControlSession::Handled ControlSession::doSend(const QJsonObject &r, const QJsonValue &id)
{
    QString text, error;
    if (!textArg(r, "text", text, error))
        return refused(error);
    // The text goes out whole; only the description in the queue is cut to QuotedMax characters.
    return queued(id, tr("send \"%1\"").arg(text.left(QuotedMax)), [text](protocoladapter &d) { return d.sendCommand(text); });
}

ControlSession::Handled ControlSession::doSendHex(const QJsonObject &r, const QJsonValue &id)
{
    QString hex, error;
    if (!textArg(r, "hex", hex, error))
        return refused(error);
    QByteArray bytes;
    // The whole string must read as bytes, or the request is refused before anything is queued.
    if (!HexText::readBytesExactly(hex, bytes))
        return refused(tr("\"hex\" must be bytes in hexadecimal (\"C53A03\" or \"C5 3A 03\")"));
    // The description shows at most QuotedMax bytes; every byte is sent.
    return queued(id, tr("send bytes %1").arg(HexText::toHexString(bytes.left(QuotedMax))),
                  [bytes](protocoladapter &d) { return d.sendBytes(bytes); });
}

ControlSession::Handled ControlSession::doPresetList(const QJsonObject &, const QJsonValue &)
{
    // A fresh store is loaded on each request, so the list reflects presets.json as it is now.
    PresetStore store;
    store.load();
    QJsonArray presets;
    for (const Preset &p : store.presets())
        presets << PresetJson::toObject(p);
    return done({{QStringLiteral("presets"), presets}});
}

ControlSession::Handled ControlSession::doPresetSave(const QJsonObject &r, const QJsonValue &id)
{
    QString name, error;
    if (!textArg(r, "name", name, error))
        return refused(error);
    // The name is checked here so a bad name is refused at once, before any device read.
    if (!PresetStore::isValidName(name))
        return refused(tr("a preset name is 1 to %1 printable characters").arg(Preset::NameMaxLength));
    // storeError is set by the save step and, when not empty, replaces the queue's own reason in
    // the answer.
    auto storeError = std::make_shared<QString>();
    MatrixState *state = &service.state();
    PresetWatch *presets = &service.presets();
    const QString origin = client.name;
    // A preset holds what the device reports: the status is read first.
    auto save = [name, state, presets, origin, storeError](protocoladapter &d) {
        bool wallRead = false;
        // Both the route reply and a wall reply must arrive; with either missing nothing is saved.
        if (!readDeviceStatus(d, wallRead) || !wallRead) {
            *storeError = tr("no usable status reply from the device; nothing saved");
            return false;
        }
        Preset preset;
        preset.name = name;
        preset.routes = d.currentRouteTable();
        const matrixStatus w = state->wall();
        // hasWall is false when the state reports no rows or no columns, e.g. 0 × 2; the numbers
        // are stored anyway.
        preset.hasWall = w.row > 0 && w.column > 0;
        preset.rows = w.row;
        preset.columns = w.column;
        preset.rowGap = w.rowGap;
        preset.columnGap = w.columnGap;
        PresetStore store;
        // The store is loaded inside the queued step, just before put(), so it starts from the
        // file as it is when the save runs.
        store.load();
        if (store.put(preset)) {
            presets->noteChange(origin);
            return true;
        }
        *storeError = presetStoreError(store);
        return false;
    };
    QPointer<ControlSession> self(this);
    // run() is used directly rather than queued() so the store's error text wins over the queue's
    // reason; an answer given inside run() is not marked refused here.
    service.queue().run(tr("save preset \"%1\"").arg(name), save, client, [self, id, storeError](bool ok, const QString &why) {
        if (self)
            self->answer(id, ok, storeError->isEmpty() ? why : *storeError);
    }, asked);
    return {true, QString(), {}};
}

ControlSession::Handled ControlSession::doPresetRecall(const QJsonObject &r, const QJsonValue &id)
{
    QString name, error;
    if (!textArg(r, "name", name, error))
        return refused(error);
    // The preset is looked up at request time; a missing name is refused before anything is
    // queued.
    PresetStore store;
    store.load();
    const Preset *found = store.find(name);
    if (!found)
        return refused(tr("there is no preset \"%1\"").arg(name));
    // Copied because found points into store, a local that ends with this call.
    const Preset preset = *found;
    MatrixState *state = &service.state();
    const quint64 session = client.session;
    // skipped collects the 0-based outputs left out because another session locks them.
    auto skipped = std::make_shared<QList<int>>();
    // The locks are read as the recall runs: one taken while it waited holds too.
    const auto recall = [preset, state, session, skipped](protocoladapter &d) {
        // Only Outcome::Sent counts as success.
        return PresetRecall::recall(state->withoutLocked(preset, session, *skipped), d) == PresetRecall::Outcome::Sent;
    };
    return queued(id, tr("recall preset \"%1\"").arg(name), recall, [skipped](QJsonObject &fields) {
        // With nothing skipped the answer gets no extra fields.
        if (skipped->isEmpty())
            return;
        QJsonArray outputs;
        for (int output : *skipped)
            outputs << output + 1;
        fields.insert(QStringLiteral("skipped"), outputs);
        // Outputs are reported 1-based: skipped {2, 5} becomes [3, 6].
        fields.insert(QStringLiteral("note"), tr("outputs %1 are locked by another client and kept their routes")
                                                  .arg(StateJson::outputList(*skipped)));
    });
}

ControlSession::Handled ControlSession::doPresetRename(const QJsonObject &r, const QJsonValue &)
{
    QString from, to, error;
    if (!textArg(r, "name", from, error) || !textArg(r, "to", to, error))
        return refused(error);
    PresetStore store;
    store.load();
    // On failure the store's reason is turned into text by presetStoreError.
    if (!store.rename(from, to))
        return refused(presetStoreError(store));
    // Watchers are told only after a successful change, with this client as origin.
    service.presets().noteChange(client.name);
    return done();
}

ControlSession::Handled ControlSession::doPresetDelete(const QJsonObject &r, const QJsonValue &)
{
    QString name, error;
    if (!textArg(r, "name", name, error))
        return refused(error);
    PresetStore store;
    store.load();
    if (!store.remove(name))
        return refused(presetStoreError(store));
    service.presets().noteChange(client.name);
    return done();
}

// A client shows it is there; the service's own ping needs no more than any line.
ControlSession::Handled ControlSession::doPing(const QJsonObject &, const QJsonValue &)
{
    return done();
}

ControlSession::Handled ControlSession::doAuth(const QJsonObject &r, const QJsonValue &)
{
    QString token, error;
    if (!textArg(r, "token", token, error))
        return refused(error);
    // The token is checked together with the caller's address; any outcome but Granted counts as a
    // wrong try.
    const AccessGate::Verdict verdict = service.access().prove(caller.address, token.toUtf8());
    if (verdict.outcome != AccessGate::Outcome::Granted)
        return refusedProof(verdict.error);
    // The name always comes from the verdict; the role too, except for a local caller.
    caller.name = verdict.caller.name;
    if (!local) // this machine's clients are engineers whatever token they show
        caller.role = verdict.caller.role;
    nameClient();
    // Marks the connection; handleRequest starts the feed after this answer is sent.
    emit proven();
    return done({{QStringLiteral("name"), caller.name}, {QStringLiteral("role"), caller.role}});
}

// A wrong token; a client that has not proven itself is closed after the last try it has.
ControlSession::Handled ControlSession::refusedProof(const QString &error)
{
    // A proven client trying another token is refused without counting tries or closing.
    if (caller.proven())
        return refused(error);
    // Example: were MaxAuthAttempts 3, the first two wrong tokens answer "try 1 of 3" and "try 2
    // of 3", and the third closes the connection.
    if (++authFailures < AccessGate::MaxAuthAttempts)
        return refused(tr("%1 (try %2 of %3)").arg(error).arg(authFailures).arg(AccessGate::MaxAuthAttempts));
    const QString why = tr("it showed a wrong token %1 times").arg(AccessGate::MaxAuthAttempts);
    // The close is queued so this refusal, sent by handleRequest on return, goes out before the
    // connection finishes.
    QMetaObject::invokeMethod(this, [this, why] { emit closeRequested(why); }, Qt::QueuedConnection);
    return refused(tr("%1; %2 wrong tokens, the connection is closed").arg(error).arg(AccessGate::MaxAuthAttempts));
}

// A code that pairs one tablet within five minutes, and the page's address it opens.
ControlSession::Handled ControlSession::doPairCode(const QJsonObject &, const QJsonValue &)
{
    const Pairing::Offer offer = service.offerPairing();
    QJsonObject fields{{QStringLiteral("code"), offer.code},
                       {QStringLiteral("validSeconds"), offer.validSeconds},
                       {QStringLiteral("url"), offer.url}};
    // The offer's reach decides whether a note goes with the code; an empty note adds no field.
    const QString note = Pairing::note(offer.reach);
    if (!note.isEmpty())
        fields.insert(QStringLiteral("note"), note);
    return done(fields);
}

ControlSession::Handled ControlSession::doClientsList(const QJsonObject &, const QJsonValue &)
{
    ClientRegistry &registry = service.access().registry();
    // The registry is reloaded on each list; a damaged registry is refused with its description
    // instead of listed.
    registry.load();
    if (!registry.damage().isEmpty())
        return refused(registry.damage());
    QJsonArray clients;
    for (const ClientRegistry::Client &c : registry.clients())
        clients << QJsonObject{{QStringLiteral("name"), c.name},
                               {QStringLiteral("role"), c.role},
                               {QStringLiteral("made"), c.made.toUTC().toString(Qt::ISODate)}};
    return done({{QStringLiteral("clients"), clients}});
}

ControlSession::Handled ControlSession::doClientsRevoke(const QJsonObject &r, const QJsonValue &)
{
    QString name, error;
    if (!textArg(r, "name", name, error))
        return refused(error);
    // On failure revoke() fills error with its reason, which is sent back.
    if (!service.access().registry().revoke(name, error))
        return refused(error);
    return done();
}

ControlSession::Handled ControlSession::doLog(const QJsonObject &r, const QJsonValue &)
{
    QDateTime since;
    // since is optional; without it an invalid QDateTime goes to read().
    if (r.contains(QStringLiteral("since"))) {
        // A since that is not a string becomes empty, fails isValid(), and is refused.
        since = QDateTime::fromString(r.value(QStringLiteral("since")).toString(), Qt::ISODateWithMs);
        if (!since.isValid())
            return refused(tr("\"since\" must be an ISO 8601 time (\"2026-12-13T09:30:00+01:00\")"));
    }
    // At most AuditLog::MaxRead entries come back; max tells the client where that cap lies.
    const QJsonArray entries = service.audit().read(since, AuditLog::MaxRead);
    return done({{QStringLiteral("entries"), entries}, {QStringLiteral("max"), AuditLog::MaxRead}});
}
