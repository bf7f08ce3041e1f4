#pragma once

#include <QByteArray>
#include <QString>

// The device's network card: what "HWC" reports, "HWS" sets and "HWR" restores.
class NetCard
{
public:
    static constexpr int QueryReplySize = 79;
    static constexpr quint16 DefaultPort = 6800;

    QString ip;
    quint16 port = DefaultPort;
    QString subnet;
    QString gateway;
    QString mac;

    static NetCard defaults();
    // "HNW" followed by ip,port,subnet,gateway,mac, padded with zero bytes to the reply size.
    QByteArray queryReply() const;
    // Reads the setting text of "HWS": address, mask and gateway joined by dots, so twelve numbers
    // of 0 to 255 and eleven dots. On success sets the three fields and returns true.
    bool applySetting(const QByteArray &setting);
    QString describe() const;
};
