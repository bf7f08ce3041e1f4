/*
 * Decides whether a caller may act on the matrix. prove() first refuses an address that is still
 * blocked, then match() looks the token up in the client registry and compares it with the web
 * token. A miss goes to noteFailure(), which records wrong tokens per address and moves the
 * address into blockedUntil once MaxFailures fall within FailureWindowMs. Every time in failures
 * and blockedUntil is clock's elapsed milliseconds. damage() gathers the token file's and the
 * registry's problems, and openableAddress() falls back to loopback while any remain.
 */
#include "AccessGate.h"

#include "AccessRole.h"
#include "AccessToken.h"
#include "ServiceLog.h"
#include "WebAccess.h"

#include <cmath>

namespace {

// Addresses whose failures are remembered at most; past it the oldest are forgotten, so a flood
// of addresses cannot fill the memory.
constexpr int MaxAddressesKept = 4096;

} // namespace

AccessGate::AccessGate(QObject *parent) : QObject(parent)
{
    // The clock must run before any failure is noted, since every stored time is measured from it.
    clock.start();
    // Registry revocations are passed on as the gate's own signal, so listeners connect only to
    // the gate.
    connect(&clients, &ClientRegistry::revoked, this, &AccessGate::revoked);
}

void AccessGate::setWebToken(const QByteArray &token, const QString &problem)
{
    webToken = token;
    tokenProblem = problem;
}

QString AccessGate::damage() const
{
    QStringList problems;
    if (!tokenProblem.isEmpty())
        problems << tokenProblem;
    if (!clients.damage().isEmpty())
        problems << clients.damage();
    return problems.join(QStringLiteral("; "));
}

QHostAddress AccessGate::openableAddress(const QHostAddress &asked) const
{
    if (isLocal(asked) || damage().isEmpty())
        return asked;
    qCCritical(lcService).noquote() << "refusing to listen on" << asked.toString() << "off the loopback address:" << damage()
                                    << "- listening on 127.0.0.1 only until it is fixed (then restart matrixd)";
    return QHostAddress(QHostAddress::LocalHost);
}

bool AccessGate::isLocal(const QHostAddress &reachedAt)
{
    return WebAccess::isLoopbackAddress(reachedAt);
}

Caller AccessGate::localCaller(const QHostAddress &from)
{
    return {from, QString(), AccessRole::name(AccessRole::Engineer)};
}

QString AccessGate::needsTokenText(const QString &howToShow)
{
    return tr("this address needs a token (%1): \"matrixd --show-token\" prints the service's, "
              "\"matrixd --add-client NAME --role operator\" makes one for a client")
        .arg(howToShow);
}

AccessGate::Verdict AccessGate::prove(const QHostAddress &from, const QByteArray &token)
{
    const QString address = from.toString();
    // A blocked address is refused before its token is looked at, so even a right token waits out
    // the block.
    const qint64 blocked = blockedForMs(address);
    if (blocked > 0) {
        return {Outcome::Blocked, {from, {}, {}},
                tr("too many wrong tokens from %1: its tokens are refused for %2 s more")
                    .arg(address)
                    .arg(std::ceil(blocked / 1000.0))};
    }
    if (const std::optional<Caller> caller = match(from, token))
        return {Outcome::Granted, *caller, QString()};
    // Only wrong tokens are counted; a granted caller leaves its address's earlier failures in
    // place.
    noteFailure(address);
    qCWarning(lcService).noquote() << "a wrong token from" << address;
    return {Outcome::WrongToken, {from, {}, {}}, tr("the token is neither the service's nor a client's of its list")};
}

std::optional<Caller> AccessGate::match(const QHostAddress &from, const QByteArray &token)
{
    // A client just made by another program is known before its change is announced.
    clients.catchUp();
    const std::optional<ClientRegistry::Client> client = clients.find(token);
    // Both are compared whatever the first said: the time tells nothing of which one it was.
    const bool web = AccessToken::matches(webToken, token);
    // When a token matches both, the registry's client wins, with its own name and role.
    if (client)
        return Caller{from, client->name, client->role};
    if (web)
        return Caller{from, QString::fromLatin1(WebTokenName), AccessRole::name(AccessRole::Engineer)};
    return std::nullopt;
}

qint64 AccessGate::blockedForMs(const QString &address)
{
    const auto it = blockedUntil.find(address);
    if (it == blockedUntil.end())
        return 0;
    // An expired block is erased as it is found, so the next call answers 0 without looking again.
    const qint64 left = it.value() - clock.elapsed();
    if (left > 0)
        return left;
    blockedUntil.erase(it);
    return 0;
}

void AccessGate::noteFailure(const QString &address)
{
    const qint64 now = clock.elapsed();
    // A new address arriving at MaxAddressesKept makes room by erasing the entry the hash iterates
    // first; an address already kept never evicts another.
    if (!failures.contains(address) && failures.size() >= MaxAddressesKept)
        failures.erase(failures.begin());
    QList<qint64> &times = failures[address];
    times << now;
    // Times are appended in order, so the stale ones sit at the front. Failures at 0 s, 10 s and
    // 70 s leave 10 s and 70 s, since 70 − 10 is not over 60.
    while (!times.isEmpty() && now - times.first() > FailureWindowMs)
        times.removeFirst();
    if (times.size() < MaxFailures)
        return;
    // The count is cleared as the block starts, so after BlockMs the address gets MaxFailures
    // fresh tries.
    failures.remove(address);
    if (blockedUntil.size() >= MaxAddressesKept)
        blockedUntil.erase(blockedUntil.begin());
    // A fifth wrong token at 30 s blocks the address until 90 s.
    blockedUntil.insert(address, now + BlockMs);
    qCWarning(lcService).noquote() << MaxFailures << "wrong tokens from" << address << "within a minute: its tokens are refused for"
                                   << BlockMs / 1000 << "s";
}
