#include "WebAccess.h"

#include "AccessToken.h"

WebAccess::Verdict WebAccess::check(const Request &request) const
{
    // A browser names the page that sent the request; only the service's own page may.
    if (!request.origin.isEmpty() && request.origin != "http://" + request.host)
        return Verdict::OtherOrigin;
    if (tokenShown(request))
        return Verdict::Allowed;
    // A loopback host guards against a name that resolves to 127.0.0.1 (DNS rebinding).
    if (isLoopbackAddress(request.localAddress) && isLoopbackHost(request.host))
        return Verdict::Allowed;
    return Verdict::NeedsToken;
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
    if (colon >= 0 && colon > name.lastIndexOf(']'))
        name.truncate(colon);
    return name == "localhost" || name == "127.0.0.1" || name == "[::1]";
}

bool WebAccess::tokenShown(const Request &request) const
{
    static const QByteArray bearer("Bearer ");
    const QByteArray fromHeader = request.authorization.startsWith(bearer) ? request.authorization.mid(bearer.size()).trimmed()
                                                                          : QByteArray();
    return AccessToken::matches(token, fromHeader) || AccessToken::matches(token, request.queryToken);
}
