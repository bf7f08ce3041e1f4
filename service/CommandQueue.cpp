#include "CommandQueue.h"

#include "MatrixState.h"
#include "ServiceLimits.h"
#include "protocol/protocoladapter.h"
#include "settings/DeviceFacts.h"

#include <QStringList>
#include <QTimer>

CommandQueue::CommandQueue(protocoladapter &device, MatrixState &state, QObject *parent)
    : QObject(parent), device(device), state(state)
{
    // An operation of the panel's own (not queued) holds the device: the next one waits for it.
    connect(&device, &protocoladapter::idle, this, &CommandQueue::schedule);
    connect(&device, &protocoladapter::linkStateChanged, this, [this](const LinkStatus &status) {
        if (status.state != LinkState::Up)
            ++linkLosses;
    });
}

void CommandQueue::route(const QMap<int, int> &routes, const QueueClient &client, Answer answer)
{
    const QString refusal = lockRefusal(routes, client.session);
    if (!refusal.isEmpty()) {
        answer(false, refusal);
        return;
    }
    enqueue({describe(routes), Operation(), routes, client, std::move(answer), false, {}});
}

void CommandQueue::run(const QString &what, const Operation &operation, const QueueClient &client, Answer answer)
{
    enqueue({what, operation, {}, client, std::move(answer), false, {}});
}

void CommandQueue::runRouteFrame(const QString &what, const Operation &operation, const QList<int> &outputs,
                                 const QueueClient &client, Answer answer)
{
    enqueue({what, operation, {}, client, std::move(answer), true, outputs});
}

// "input 2 to outputs 1, 5": what a route does, counted from 1 as the operator counts.
QString CommandQueue::describe(const QMap<int, int> &routes)
{
    QMap<int, QStringList> outputsByInput;
    for (auto it = routes.cbegin(); it != routes.cend(); ++it)
        outputsByInput[it.value()] << QString::number(it.key() + 1);
    QStringList parts;
    for (auto it = outputsByInput.cbegin(); it != outputsByInput.cend(); ++it)
        parts << (it.value().size() == 1 ? tr("input %1 to output %2") : tr("input %1 to outputs %2"))
                     .arg(it.key() + 1)
                     .arg(it.value().join(QStringLiteral(", ")));
    return tr("route %1").arg(parts.join(QStringLiteral("; ")));
}

bool CommandQueue::idle() const
{
    return !busy && waiting.isEmpty();
}

// Counted as they will go out: routes waiting one after another are one frame. The requests
// merged into one frame are bounded too, so a flood of routes is bounded all the same.
void CommandQueue::enqueue(Entry entry)
{
    const bool merges = !entry.operation && !waiting.isEmpty() && !waiting.last().operation;
    if ((!merges && outgoing >= ServiceLimits::MaxQueued) || waiting.size() >= ServiceLimits::MaxWaitingRequests) {
        entry.answer(false, tr("the device has %1 operations waiting; try again later").arg(outgoing));
        return;
    }
    if (!merges)
        ++outgoing;
    waiting << std::move(entry);
    schedule();
}

// Runs from the event loop, never inside the caller: a listener answers "accepted" first, and
// routes that arrive together are merged.
void CommandQueue::schedule()
{
    if (scheduled || waiting.isEmpty())
        return;
    scheduled = true;
    QTimer::singleShot(0, this, [this] {
        scheduled = false;
        runNext();
    });
}

void CommandQueue::runNext()
{
    if (busy || waiting.isEmpty() || device.isBusy())
        return; // the device's idle signal schedules again
    busy = true;
    QList<Entry> batch;
    bool ok = false;
    QString error;
    --outgoing;
    if (waiting.first().operation) {
        batch << waiting.takeFirst();
        ok = runOne(batch.first(), error);
    } else {
        batch = takeRoutes();
        ok = runRoutes(batch, error);
    }
    running = QueueClient();
    busy = false;
    finish(batch, ok, error);
    if (waiting.isEmpty())
        emit becameIdle();
    else
        schedule();
}

// The routes at the head of the queue, up to the first other operation.
QList<CommandQueue::Entry> CommandQueue::takeRoutes()
{
    QList<Entry> routes;
    while (!waiting.isEmpty() && !waiting.first().operation)
        routes << waiting.takeFirst();
    return routes;
}

bool CommandQueue::runRoutes(const QList<Entry> &routes, QString &error)
{
    QMap<int, int> merged;
    QStringList names;
    for (const Entry &entry : routes) {
        for (auto it = entry.routes.cbegin(); it != entry.routes.cend(); ++it)
            merged[it.key()] = it.value(); // the last route per output wins
        if (!names.contains(entry.client.name))
            names << entry.client.name;
    }
    running = {routes.last().client.session, names.join(QStringLiteral(", ")), routes.last().client.role};
    return runOne({tr("route"), [merged](protocoladapter &d) { return d.switchRoutes(merged); }, {}, running, {}, true, merged.keys()},
                  error);
}

bool CommandQueue::runOne(const Entry &entry, QString &error)
{
    running = entry.client;
    if (entry.routeFrame && !routesKnownBesides(entry.frameSets, error))
        return false;
    const auto failed = connect(&device, &protocoladapter::sendFailed, this, [&error](const QString &, const QString &why) {
        if (error.isEmpty())
            error = why; // the first one says it: the rest was never tried
    });
    const bool ok = entry.operation(device);
    disconnect(failed);
    if (!ok && error.isEmpty())
        error = tr("the device did not take it");
    return ok;
}

// A route frame carries every output: those a route does not name get what the device last
// reported. When that could not be read (a silent device), they would get the start-up table and
// lose what the device shows; the routes are read once more, and if still unknown nothing is sent.
bool CommandQueue::routesKnownBesides(const QList<int> &outputs, QString &error)
{
    // Without a link the route fails as any operation does, for that reason.
    if (!device.isConnected() || device.lastRouteReplyRead() || outputs.size() >= DeviceFacts::OutputCount)
        return true;
    device.readStatus();
    if (device.lastRouteReplyRead())
        return true;
    QStringList others;
    for (int output = 0; output < DeviceFacts::OutputCount; ++output) {
        if (!outputs.contains(output))
            others << QString::number(output + 1);
    }
    error = tr("the device's routes could not be read, so this would also set outputs %1; nothing was sent")
                .arg(others.join(QStringLiteral(", ")));
    return false;
}

// What went out is answered once the device had a frame's pause to take it with the link still
// up: bytes written just before the link went down went into the connection, not into the device.
void CommandQueue::finish(const QList<Entry> &done, bool ok, const QString &error)
{
    if (!ok) {
        answer(done, false, error);
        return;
    }
    const quint64 lossesBefore = linkLosses;
    QTimer::singleShot(protocoladapter::FramePauseMs, this, [this, done, lossesBefore] {
        const bool delivered = linkLosses == lossesBefore;
        answer(done, delivered, delivered ? QString() : tr("the link to the device went down as it was sent; it may not have reached the device"));
    });
}

void CommandQueue::answer(const QList<Entry> &done, bool ok, const QString &error)
{
    for (const Entry &entry : done) {
        if (entry.answer)
            entry.answer(ok, error);
        emit operationDone(entry.client, entry.what, ok, error);
    }
}

QString CommandQueue::lockRefusal(const QMap<int, int> &routes, quint64 session) const
{
    for (auto it = routes.cbegin(); it != routes.cend(); ++it) {
        const quint64 owner = state.lockOwner(it.key());
        if (owner != 0 && owner != session)
            return tr("output %1 is locked by another client").arg(it.key() + 1);
    }
    return QString();
}
