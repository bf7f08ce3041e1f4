#pragma once

#include "Caller.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

class AccessGate;

// Who may use the web remote and its API. A client that reached the service on the loopback
// address (127.0.0.1 or ::1) and names a loopback host needs nothing (an engineer); any other
// shows a token, as "Authorization: Bearer …", "?token=…" (the page and the WebSocket) or the
// matrix_token cookie, which the gate checks. Requests sent by a page of another origin are
// refused whatever they carry: no cross-origin use unless opened on purpose.
class WebAccess
{
public:
    static constexpr const char *CookieName = "matrix_token";

    enum class Verdict { Allowed, NeedsToken, OtherOrigin, Blocked };

    struct Request
    {
        QHostAddress localAddress; // where the client reached the service
        QByteArray host;           // the Host header
        QByteArray origin;         // the Origin header, when a browser sent one
        QByteArray authorization;  // the Authorization header
        QByteArray queryToken;     // ?token=
        QByteArray cookies;        // the Cookie header
        QHostAddress peerAddress;  // where the client is: wrong tokens are counted by it
    };

    explicit WebAccess(AccessGate &gate) : gate(&gate) {}

    Verdict check(const Request &request) const;
    // caller: who it is when allowed; why: what a refused client is told.
    Verdict check(const Request &request, Caller &caller, QString &why) const;
    bool hasToken() const;

    static bool isLoopbackAddress(const QHostAddress &address);
    // "localhost", "127.0.0.1", "[::1]", with or without a port.
    static bool isLoopbackHost(const QByteArray &host);

private:
    // The first token the request carries, in the order above; empty when none.
    static QByteArray tokenShown(const Request &request);
    static QByteArray cookieToken(const QByteArray &cookies);

    AccessGate *gate;
};
