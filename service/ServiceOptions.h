#pragma once

#include <QHostAddress>
#include <QString>

// Where the service listens and how often it reads the routes back.
struct ServiceOptions
{
    static constexpr quint16 DefaultVideohubPort = 9990;
    static constexpr quint16 DefaultControlPort = 9991;
    static constexpr int DefaultPollSeconds = 10;

    QHostAddress listenAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 videohubPort = DefaultVideohubPort;
    quint16 controlPort = DefaultControlPort;
    int pollSeconds = DefaultPollSeconds; // 0: never
    bool advertise = true;                // mDNS, where a responder runs
    // The local socket's name (a path under $XDG_RUNTIME_DIR, or the working directory); empty:
    // derived from the device's endpoint.
    QString localSocketName;
};
