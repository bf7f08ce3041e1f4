#pragma once

#include "settings/DeviceFacts.h"

#include <QString>

// One network card of the matrix switcher. Every field is kept as text exactly as typed or
// received; nothing here parses or checks it.
struct IpCardInfo
{
    QString ip = QString::fromLatin1(DeviceFacts::FactoryCardIp);
    QString port = QString::fromLatin1(DeviceFacts::DefaultNetPort);
    QString subnet = QStringLiteral("255.255.255.0");
    QString gateway = QStringLiteral("192.168.1.1");
    QString mac;
    QString alias;

    bool operator==(const IpCardInfo &other) const
    {
        return ip == other.ip && port == other.port && subnet == other.subnet && gateway == other.gateway
            && mac == other.mac && alias == other.alias;
    }
    bool operator!=(const IpCardInfo &other) const { return !(*this == other); }
};
