#pragma once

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
struct CtlResult
{
    bool finished = false; // exited by itself, not killed
    int exitCode = -1;
    QString out;
    QString err;
};

// matrixctl as a process of its own, started from the run folder beside the tests, in a working
// directory of the test's choosing (where it looks for UserData.ini).
class CtlProcess
{
public:
    static constexpr int FinishWaitMs = 120000;

    void start(const QStringList &arguments, const QString &workDir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_LOGGING_RULES")); // keep standard error to matrixctl's own lines
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workDir);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/matrixctl"), arguments);
        process.waitForStarted();
    }

    CtlResult finish()
    {
        CtlResult r;
        r.finished = process.waitForFinished(FinishWaitMs) && process.exitStatus() == QProcess::NormalExit;
        if (!r.finished) {
            process.kill();
            process.waitForFinished();
        }
        r.exitCode = process.exitCode();
        r.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        r.err = QString::fromLocal8Bit(process.readAllStandardError());
        return r;
    }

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

// A reply of exactly size bytes with data at offset; only the size and these bytes are read.
inline QByteArray padded(int size, int offset, const QByteArray &data)
{
    QByteArray r(size, '\0');
    r.replace(offset, data.size(), data);
    return r;
}

// A switcher with scripted answers: every status query and "HWC" found in what arrives gets its
// reply, in the order the queries came. An empty reply means the device keeps silent.
struct ScriptedDevice
{
    QByteArray wall = padded(12, 6, bytes("32 14 0A 00 05"));
    QByteArray routes = padded(14, 5, bytes("10 32 54 76 98 BA DC FE"));
    QByteArray extra = QByteArray(24, '\x07');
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
