#pragma once

#include "protocol/protocoladapter.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStringList>

// Records what the one adapter echoes through sendData while a test drives it.
class AdapterProbe
{
public:
    AdapterProbe() : spy(&protocoladapter::getInstance(), &protocoladapter::sendData) {}

    QStringList echoes() const
    {
        QStringList texts;
        for (const QList<QVariant> &args : spy)
            texts << args.at(0).toString();
        return texts;
    }
    void clear() { spy.clear(); }

private:
    QSignalSpy spy;
};

inline QByteArray hexBytes(const char *spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// Milliseconds a call blocks the calling thread.
template <typename Call>
qint64 blockedMs(Call call)
{
    QElapsedTimer t;
    t.start();
    call();
    return t.elapsed();
}
