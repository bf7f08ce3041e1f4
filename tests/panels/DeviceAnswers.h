#pragma once

// A peer that answers as the device does: the three status queries, and "HWC" when given a reply.
#include "StreamPeer.h"
#include "protocol/CommandBuilder.h"

#include <QByteArray>

// Cut or padded with zero bytes to exactly size bytes.
inline QByteArray paddedTo(const QByteArray &bytes, int size)
{
    return bytes.left(size) + QByteArray(qMax(0, size - bytes.size()), '\0');
}

inline QByteArray statusReply(quint8 code, const QByteArray &data, int size)
{
    return paddedTo(CommandBuilder::frame(CommandBuilder::SpliceGroup, code, data), size);
}

// routes: the route reply's eight bytes, two outputs a byte (the default puts outputs 2-4 on
// inputs 2-4 and the others on input 1).
inline void answerStatusQueries(StreamPeer &peer, const QByteArray &cardAnswer = QByteArray(),
                                const QByteArray &routes = QByteArray::fromHex("1032000000000000"))
{
    const QByteArray model = statusReply(CommandBuilder::ModelQuery, QByteArray::fromHex("00320A140005"), 12);
    const QByteArray route = statusReply(CommandBuilder::RouteQuery, routes, 14);
    const QByteArray extra = statusReply(CommandBuilder::ExtraQuery, QByteArray(18, '\x07'), 24);
    peer.setResponder([=](const QByteArray &chunk) {
        if (chunk.startsWith("HWC"))
            return cardAnswer;
        if (chunk.size() < 5 || quint8(chunk.at(0)) != 0xC5)
            return QByteArray();
        switch (quint8(chunk.at(4))) {
        case CommandBuilder::ModelQuery: return model;
        case CommandBuilder::RouteQuery: return route;
        case CommandBuilder::ExtraQuery: return extra;
        default: return QByteArray();
        }
    });
}
