#pragma once

#include "ProgramRun.h"
#include "StreamPeer.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <algorithm>

// What a finished matrixctl run left behind.
using CtlResult = ProgramRun;

// matrixctl as a process of its own, started from the run folder beside the tests, in a working
// directory of the test's choosing (where it looks for UserData.ini).
class CtlProcess
{
public:
    void start(const QStringList &arguments, const QString &workDir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_LOGGING_RULES")); // keep standard error to matrixctl's own lines
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workDir);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/matrixctl"), arguments);
        process.waitForStarted();
    }

    CtlResult finish() { return ProgramRun::finish(process); }

private:
    QProcess process;
};

inline CtlResult runMatrixctl(const QStringList &arguments, const QString &workDir)
{
    CtlProcess p;
    p.start(arguments, workDir);
    return p.finish();
}

inline QByteArray bytes(const char *spaced)
{
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

// A status reply as the device frames it: C5 3A, the length byte, group 10, the query's function,
// data bytes (zero but for data at offset) and the additive checksum, exactly size bytes in all.
inline QByteArray statusFrame(quint8 query, int size, int offset, const QByteArray &data)
{
    QByteArray r(size, '\0');
    r[0] = '\xC5';
    r[1] = '\x3A';
    r[2] = static_cast<char>(size - 4);
    r[3] = '\x10';
    r[4] = static_cast<char>(query);
    r.replace(offset, data.size(), data);
    quint8 sum = 0;
    for (int i = 0; i < size - 1; ++i)
        sum = static_cast<quint8>(sum + static_cast<quint8>(r.at(i)));
    r[size - 1] = static_cast<char>(sum);
    return r;
}
inline QByteArray wallReply(const char *bytes6to10) { return statusFrame(0x81, 12, 6, bytes(bytes6to10)); }
inline QByteArray routeReply(const char *bytes5to12) { return statusFrame(0x82, 14, 5, bytes(bytes5to12)); }

// A switcher with scripted answers: every status query and "HWC" found in what arrives gets its
// reply, in the order the queries came. An empty reply means the device keeps silent.
struct ScriptedDevice
{
    QByteArray wall = wallReply("32 14 0A 00 05");
    QByteArray routes = routeReply("10 32 54 76 98 BA DC FE");
    QByteArray extra = statusFrame(0x83, 24, 5, QByteArray(18, '\x07'));
    QByteArray netCard;

    StreamPeer::Responder responder() const
    {
        const QList<QPair<QByteArray, QByteArray>> answers{{bytes("C5 3A 03 10 81 00 93"), wall},
                                                          {bytes("C5 3A 03 10 82 00 94"), routes},
                                                          {bytes("C5 3A 03 10 83 00 95"), extra},
                                                          {QByteArray("HWC"), netCard}};
        return [answers](const QByteArray &chunk) {
            QList<QPair<int, QByteArray>> found;
            for (const auto &a : answers) {
                for (int at = chunk.indexOf(a.first); at >= 0; at = chunk.indexOf(a.first, at + 1))
                    found.append({at, a.second});
            }
            std::sort(found.begin(), found.end(),
                      [](const QPair<int, QByteArray> &x, const QPair<int, QByteArray> &y) { return x.first < y.first; });
            QByteArray reply;
            for (const auto &f : found)
                reply += f.second;
            return reply;
        };
    }
};

// The three status queries, as the adapter sends them.
inline QByteArray statusQueries()
{
    return bytes("C5 3A 03 10 81 00 93 C5 3A 03 10 82 00 94 C5 3A 03 10 83 00 95");
}
