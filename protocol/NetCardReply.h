#pragma once

#include <QString>

// The network card's settings as it reports them after "HWC": "HNW" followed by the fields
// ip, port, subnet, gateway and mac separated by commas (further fields are ignored).
struct NetCardReply
{
    QString ip;
    QString port;
    QString subnet;
    QString gateway;
    QString mac;

    static constexpr int FieldCount = 5;

    // False for a reply that does not begin with "HNW" or has fewer than five fields (a reply cut
    // short on the link), which leaves card as it was.
    static bool fromReply(const QString &reply, NetCardReply &card);
};
