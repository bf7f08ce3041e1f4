/*
 * Serves one Videohub client over a ClientConnection. Incoming lines go through a VideohubParser,
 * and handle() answers each whole request with ACK or NAK, then carries it out through the
 * service's state, queue and audit log. The server calls the send methods for the prelude and for
 * changes. A session whose changes flag is false may read everything, but each change it asks for
 * is refused and it sees every output as locked. When the connection goes, onGone() clears the
 * pointer, releases the session's locks and emits closed() so the server can delete it.
 */
#include "VideohubSession.h"

#include "AuditLog.h"
#include "ClientConnection.h"
#include "MatrixService.h"
#include "ServiceLog.h"
#include "VideohubBlocks.h"
#include "protocol/protocoladapter.h"
#include "settings/PortName.h"

#include <QPointer>

namespace {

const char *const LockedByAnother = "locked by another client";

} // namespace

VideohubSession::VideohubSession(ClientConnection *connection, quint64 id, MatrixService &service, QObject *parent)
    : QObject(parent), connection(connection), service(service)
{
    client.session = id;
    client.name = connection->peerName();
    connect(connection, &ClientConnection::lineReceived, this, &VideohubSession::onLine);
    connect(connection, &ClientConnection::gone, this, &VideohubSession::onGone);
}

VideohubSession::~VideohubSession()
{
    // After onGone() the connection is null and the locks are already released, so the destructor
    // does nothing more.
    if (connection) {
        // Disconnects first, so the drop's signals no longer reach this session while it is being
        // destroyed.
        disconnect(connection, nullptr, this, nullptr);
        connection->drop(QStringLiteral("the listener closed"));
        // Frees the outputs this session had locked, so other clients can take them.
        service.state().releaseLocks(id(), name());
    }
}

void VideohubSession::sendPrelude()
{
    send(VideohubBlocks::preamble());
    send(VideohubBlocks::device(service.state().deviceUp()));
    // While the device is down, no state blocks and no END PRELUDE are sent; sendDeviceBack()
    // sends them later.
    if (service.state().deviceUp())
        sendState();
}

void VideohubSession::sendDeviceBack()
{
    send(VideohubBlocks::device(true));
    sendState();
}

void VideohubSession::sendDeviceGone()
{
    send(VideohubBlocks::device(false));
}

void VideohubSession::sendLocks(const QList<int> &outputs)
{
    send(VideohubBlocks::locks(service.state(), outputs, viewer()));
}

quint64 VideohubSession::viewer() const
{
    // A session that may change sees its own locks as O. Any other session sees them through
    // Watcher, which shows every output as L.
    return changes ? id() : VideohubBlocks::Watcher;
}

void VideohubSession::send(const QByteArray &bytes)
{
    // After onGone() the pointer is null, so a late send is dropped.
    if (connection)
        connection->send(bytes);
}

void VideohubSession::sendState()
{
    const MatrixState &state = service.state();
    send(VideohubBlocks::inputLabels(state, VideohubBlocks::allInputs()));
    send(VideohubBlocks::outputLabels(state, VideohubBlocks::allOutputs()));
    send(VideohubBlocks::routing(state, VideohubBlocks::allOutputs()));
    sendLocks(VideohubBlocks::allOutputs());
    // A client that came while the device was away gets the end of its prelude now, once.
    if (!preludeEnded)
        send(VideohubBlocks::endPrelude());
    // Set after the first call, so END PRELUDE is sent once, whether on connecting or when the
    // device returns.
    preludeEnded = true;
}

void VideohubSession::onLine(const QByteArray &line)
{
    // The connection hands on lines without their end: the parser reads lines as they came.
    const QList<VideohubRequest> requests = parser.feed(line + '\n');
    for (const VideohubRequest &request : requests) {
        // Handling a request can end the connection, which clears the pointer. The requests after
        // that are dropped.
        if (!connection)
            return;
        handle(request);
    }
}

void VideohubSession::handle(const VideohubRequest &request)
{
    using Kind = VideohubRequest::Kind;
    switch (request.kind) {
    case Kind::Ping:
        send(VideohubBlocks::ack());
        return;
    case Kind::Dump:
        sendDump(request.block);
        return;
    case Kind::Routes:
        requestRoutes(request.routes);
        return;
    case Kind::InputLabels:
    case Kind::OutputLabels:
        requestLabels(request);
        return;
    case Kind::Locks:
        requestLocks(request.locks);
        return;
    case Kind::Malformed:
        // The reason goes only to the debug log; the client hears just NAK.
        qCDebug(lcService).noquote() << name() << "sent a request not understood:" << request.why;
        send(VideohubBlocks::nak());
        return;
    }
}

void VideohubSession::sendDump(VideohubBlock block)
{
    // ACK first, then the block asked for.
    send(VideohubBlocks::ack());
    // The preamble and device blocks can always be sent. Any state block asked for while the
    // device is down gets the absent device block instead.
    const bool stateBlock = block != VideohubBlock::Preamble && block != VideohubBlock::Device;
    // While the device is away it is all a client hears of.
    if (stateBlock && !service.state().deviceUp())
        send(VideohubBlocks::device(false));
    else
        send(VideohubBlocks::dump(block, service.state(), viewer()));
}

void VideohubSession::requestRoutes(const QMap<int, int> &routes)
{
    QMap<int, int> allowed, locked;
    for (auto it = routes.cbegin(); it != routes.cend(); ++it) {
        const quint64 owner = service.state().lockOwner(it.key());
        // A watch-only session routes nothing. Otherwise any output locked by another session is
        // refused, while free outputs and this session's own go through.
        if (!changes || (owner != 0 && owner != id()))
            locked.insert(it.key(), it.value());
        else
            allowed.insert(it.key(), it.value());
    }
    // One ACK for the whole request, even when some outputs are refused.
    send(VideohubBlocks::ack());
    // An output another session locked keeps its route: the sender sees it unchanged.
    if (!locked.isEmpty()) {
        service.audit().record(client, protocoladapter::routeChange(locked), false,
                               changes ? QString::fromLatin1(LockedByAnother) : QStringLiteral("its address may not change the matrix (--allow)"));
        // Sends the current routes of the refused outputs, so the client's view snaps back.
        send(VideohubBlocks::routing(service.state(), locked.keys()));
    }
    if (allowed.isEmpty())
        return;
    // The queue's callback may run after this session is deleted; the QPointer is null then.
    QPointer<VideohubSession> self(this);
    const QList<int> outputs = allowed.keys();
    service.queue().route(allowed, client, [self, outputs](bool ok, const QString &error) {
        // Success needs no reply here: the change comes back through routesChanged to every
        // client.
        if (ok || !self)
            return;
        qCInfo(lcService).noquote() << self->name() << "route not taken:" << error;
        self->send(VideohubBlocks::routing(self->service.state(), outputs));
    });
}

void VideohubSession::requestLabels(const VideohubRequest &request)
{
    send(VideohubBlocks::ack());
    const bool inputs = request.kind == VideohubRequest::Kind::InputLabels;
    MatrixState &state = service.state();
    QList<int> unchanged;
    for (auto it = request.labels.cbegin(); it != request.labels.cend(); ++it) {
        if (!changes) {
            unchanged.append(it.key());
            continue;
        }
        const QString refusal = PortName::refusal(it.value());
        // The setter runs only when PortName gives no refusal. A refused name never reaches the
        // state.
        const bool saved = refusal.isEmpty()
                           && (inputs ? state.setInputName(it.key(), it.value(), name())
                                      : state.setOutputName(it.key(), it.value(), name()));
        // Saved false with no refusal means the setter failed. With a refusal, the refusal is
        // given as the reason.
        const QString why = saved ? QString() : refusal.isEmpty() ? QStringLiteral("the alias file could not be written") : refusal;
        // Every label attempt goes into the audit log, whether saved or not.
        service.audit().record(client, AuditLog::labelChange(inputs, it.key(), it.value()), saved, why);
        if (saved)
            continue;
        unchanged.append(it.key());
        qCWarning(lcService).noquote() << name() << (inputs ? "input" : "output") << it.key() << "not renamed:" << why;
    }
    // As for a locked output: the sender sees the name it could not change.
    if (!unchanged.isEmpty())
        send(inputs ? VideohubBlocks::inputLabels(state, unchanged) : VideohubBlocks::outputLabels(state, unchanged));
}

void VideohubSession::requestLocks(const QMap<int, char> &locks)
{
    send(VideohubBlocks::ack());
    QList<int> refused;
    for (auto it = locks.cbegin(); it != locks.cend(); ++it) {
        // Each item counts on its own, so one request can take some locks and have others refused.
        const bool taken = lockOne(it.key(), it.value());
        service.audit().record(client, AuditLog::lockChange(it.key(), it.value()), taken,
                               taken ? QString() : QString::fromLatin1(LockedByAnother));
        if (!taken)
            refused.append(it.key());
    }
    if (!refused.isEmpty())
        sendLocks(refused);
}

bool VideohubSession::lockOne(int output, char what)
{
    if (!changes)
        return false;
    MatrixState &state = service.state();
    const quint64 owner = state.lockOwner(output);
    // F clears any lock, even another session's, and always counts as taken. A free output is left
    // untouched.
    if (what == 'F') {
        if (owner != 0)
            state.setLock(output, 0, name());
        return true;
    }
    // O or U on another session's lock is refused.
    if (owner != 0 && owner != id())
        return false;
    // For session 7, 'O' on a free output sets owner 7, 'O' when it already owns the output
    // changes nothing, and 'U' with owner 7 sets 0.
    const quint64 wanted = what == 'O' ? id() : 0;
    if (owner != wanted)
        state.setLock(output, wanted, name());
    return true;
}

void VideohubSession::onGone()
{
    // Cleared first, so later sends are dropped and the destructor skips the drop and the lock
    // release.
    connection = nullptr;
    service.state().releaseLocks(id(), name());
    emit closed(this);
}
