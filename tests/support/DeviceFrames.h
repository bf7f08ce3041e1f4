#pragma once

#include "protocol/CommandBuilder.h"

#include <QByteArray>
#include <QList>
#include <QMap>

// The binary frames in what a peer received: C5 3A, the length of group, function and data, those
// bytes and the checksum. Text between frames is skipped.
inline QList<QByteArray> deviceFrames(const QByteArray &bytes)
{
    static const QByteArray header("\xC5\x3A", 2);
    constexpr int FixedBytes = 4; // header, length byte, checksum
    QList<QByteArray> frames;
    for (int at = bytes.indexOf(header); at >= 0 && at + 2 < bytes.size(); at = bytes.indexOf(header, at)) {
        const int size = FixedBytes + quint8(bytes.at(at + 2));
        frames << bytes.mid(at, size);
        at += size;
    }
    return frames;
}

// The route-table frames among them, each as its table (output k -> input, both from 0).
inline QList<QMap<int, int>> routeTablesSent(const QByteArray &bytes)
{
    static const QByteArray prefix = CommandBuilder().routeTableFrame({}).left(5);
    QList<QMap<int, int>> tables;
    for (const QByteArray &frame : deviceFrames(bytes)) {
        if (!frame.startsWith(prefix))
            continue;
        QMap<int, int> table;
        for (int k = 0; k < CommandBuilder::OutputCount; ++k)
            table.insert(k, (quint8(frame.at(5 + k / 2)) >> (k % 2 ? 4 : 0)) & 0x0F);
        tables << table;
    }
    return tables;
}
