#pragma once

#include <QByteArray>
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
};
