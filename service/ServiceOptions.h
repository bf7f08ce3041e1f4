#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

// Where the service listens and how often it reads the routes back.
struct ServiceOptions
{
    static constexpr quint16 DefaultVideohubPort = 9990;
    static constexpr quint16 DefaultControlPort = 9991;
    static constexpr int DefaultPollSeconds = 10;
    static constexpr quint16 DefaultHttpPort = 8080;

    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 videohubPort = DefaultVideohubPort;
    quint16 controlPort = DefaultControlPort;
    int pollSeconds = DefaultPollSeconds; // 0: never
    bool advertise = true;                // mDNS, where a responder runs
    // The local socket's name (a path under $XDG_RUNTIME_DIR, or the working directory); empty:
    // derived from the device's endpoint.
    QString localSocketName;
    // The web remote and the JSON API over HTTP and WebSocket, on the same address.
    bool serveHttp = false;
    quint16 httpPort = DefaultHttpPort;
    // What a web client shows when it reaches the service off the loopback address.
    QByteArray accessToken;
    // Why the token file could not be read; the listeners then stay on loopback.
    QString accessTokenProblem;
};
