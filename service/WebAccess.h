#pragma once

#include <QByteArray>
#include <QHostAddress>

// Who may use the web remote and its API. A client that reached the service on the loopback
// address (127.0.0.1 or ::1) and names a loopback host needs nothing; any other needs the token,
// as "Authorization: Bearer …" or "?token=…" (the page and the WebSocket). Requests sent by a page
// of another origin are refused whatever they carry: no cross-origin use unless opened on purpose.
class WebAccess
{
public:
    enum class Verdict { Allowed, NeedsToken, OtherOrigin };

    struct Request
    {
        QHostAddress localAddress; // where the client reached the service
        QByteArray host;           // the Host header
        QByteArray origin;         // the Origin header, when a browser sent one
        QByteArray authorization;  // the Authorization header
        QByteArray queryToken;     // ?token=
    };

    explicit WebAccess(const QByteArray &token = QByteArray()) : token(token) {}

    Verdict check(const Request &request) const;
    bool hasToken() const { return !token.isEmpty(); }

    static bool isLoopbackAddress(const QHostAddress &address);
    // "localhost", "127.0.0.1", "[::1]", with or without a port.
    static bool isLoopbackHost(const QByteArray &host);

private:
    bool tokenShown(const Request &request) const;

    QByteArray token;
};
