/*
 * Decides whether a web request may go on, and as whom. check() refuses a foreign Origin first,
 * lets a loopback client that names a loopback host through without a token, and otherwise takes a
 * token from the header, query or cookie and leaves the verdict to AccessGate.
 */
#include "WebAccess.h"

#include "AccessGate.h"

// For callers that need only the verdict: who the caller is and why a refusal came are dropped.
WebAccess::Verdict WebAccess::check(const Request &request) const
{
    Caller caller;
    QString why;
    return check(request, caller, why);
}

WebAccess::Verdict WebAccess::check(const Request &request, Caller &caller, QString &why) const
{
    // A browser names the page that sent the request; only the service's own page may.
    if (!request.origin.isEmpty() && request.origin != "http://" + request.host)
        return Verdict::OtherOrigin;
    // A loopback host guards against a name that resolves to 127.0.0.1 (DNS rebinding).
    if (isLoopbackAddress(request.localAddress) && isLoopbackHost(request.host)) {
        caller = AccessGate::localCaller(request.peerAddress);
        return Verdict::Allowed;
    }
    const QByteArray token = tokenShown(request);
    if (token.isEmpty()) {
        why = AccessGate::needsTokenText(QStringLiteral("\"Authorization: Bearer …\", \"?token=…\" or the %1 cookie")
                                             .arg(QLatin1String(CookieName)));
        return Verdict::NeedsToken;
    }
    const AccessGate::Verdict verdict = gate->prove(request.peerAddress, token);
    why = verdict.error;
    caller = verdict.caller;
    switch (verdict.outcome) {
    case AccessGate::Outcome::Granted: return Verdict::Allowed;
    case AccessGate::Outcome::Blocked: return Verdict::Blocked;
    // A wrong token is answered as a missing one, but why carries the gate's own text.
    case AccessGate::Outcome::WrongToken: break;
    }
    return Verdict::NeedsToken;
}

bool WebAccess::hasToken() const
{
    return gate->hasWebToken();
}

bool WebAccess::isLoopbackAddress(const QHostAddress &address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        return v4 == QHostAddress(QHostAddress::LocalHost).toIPv4Address();
    return address == QHostAddress(QHostAddress::LocalHostIPv6);
}

bool WebAccess::isLoopbackHost(const QByteArray &host)
{
    QByteArray name = host;
    const int colon = name.lastIndexOf(':');
    // A port is cut only after the last ']', so "[::1]:8080" becomes "[::1]" while "[::1]" stays
    // whole; the names then compare exactly, case included.
    if (colon >= 0 && colon > name.lastIndexOf(']'))
        name.truncate(colon);
    return name == "localhost" || name == "127.0.0.1" || name == "[::1]";
}

QByteArray WebAccess::tokenShown(const Request &request)
{
    static const QByteArray bearer("Bearer ");
    if (request.authorization.startsWith(bearer))
        return request.authorization.mid(bearer.size()).trimmed();
    if (!request.queryToken.isEmpty())
        return request.queryToken;
    return cookieToken(request.cookies);
}

QByteArray WebAccess::cookieToken(const QByteArray &cookies)
{
    const QByteArray key = QByteArray(CookieName) + '=';
    // The first cookie with this name wins, its value taken as it stands.
    for (const QByteArray &part : cookies.split(';')) {
        const QByteArray cookie = part.trimmed();
        if (cookie.startsWith(key))
            return cookie.mid(key.size());
    }
    return QByteArray();
}
