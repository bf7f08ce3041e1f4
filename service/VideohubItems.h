#pragma once

#include "VideohubRequest.h"

#include <QByteArray>
#include <QList>

// The items of one request block read into a request: "<output> <input>", "<port> <text>",
// "<output> O|U|F". Any bad or out-of-range item makes the whole request Malformed.
class VideohubItems
{
public:
    static VideohubRequest routes(const QList<QByteArray> &items);
    static VideohubRequest labels(VideohubRequest::Kind kind, int portCount, const QList<QByteArray> &items);
    static VideohubRequest locks(const QList<QByteArray> &items);

private:
    // A port number below count, written in decimal digits only; -1 otherwise.
    static int port(const QByteArray &text, int count);
    static bool splitItem(const QByteArray &item, QByteArray &first, QByteArray &rest);
    static VideohubRequest malformed(const QString &why);
};
