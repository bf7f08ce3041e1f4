#pragma once

#include "matrixStatus.h"

#include <QByteArray>
#include <QMap>
#include <QString>

// Checks a device reply before anything is taken from it. A status reply is a whole frame:
// header C5 3A, the length byte matching its size, the splice group, the function of the query
// it answers and a right checksum. A network card reply is "HNW" and five comma-separated fields
// before its zero padding.
class DeviceReply
{
public:
    // Empty when reply is the answer to status query code, exactly size bytes long; else why not.
    static QString statusProblem(const QByteArray &reply, quint8 code, int size);
    // Empty when text is a network card's reply; else why not.
    static QString cardProblem(const QString &text);

    // What a checked reply holds. The wall reply (81, ModelReplySize bytes): the layout and the
    // turn mask (bit n-1 set: display address n is turned). The route reply (82, RouteReplySize
    // bytes): each output's input, both from 0, two outputs a byte (the even output in the low half).
    static constexpr int ModelReplySize = 12;
    static constexpr int RouteReplySize = 14;
    static constexpr int ExtraReplySize = 24;
    static matrixStatus wallLayout(const QByteArray &modelReply);
    static int turnMask(const QByteArray &modelReply);
    static QMap<int, int> routeTable(const QByteArray &routeReply);
};
