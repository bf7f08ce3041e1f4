#pragma once

#include "WatchedProgram.h"

// The shared device service run as a program: matrixd from the run folder, its log (standard
// error) read as it comes. Started with port 0 for its listeners, it says which ports it took.
class MatrixdProcess : public WatchedProgram
{
public:
    static constexpr int WaitMs = 15000;

    // runtimeDir stands for $XDG_RUNTIME_DIR, where it makes its local socket.
    MatrixdProcess(const QStringList &arguments, const QString &runtimeDir);

    static QString programPath();
    // The arguments for a device at 127.0.0.1:devicePort, run in workDir, every listener on a free
    // loopback port and no reading back while idle (suites read back when they mean to).
    static QStringList testArguments(quint16 devicePort, const QString &workDir);

    // Waits for the line naming where it listens; remembers the ports (and the web port and the
    // local socket when it has them).
    bool waitForListening(int timeoutMs = WaitMs);
    quint16 videohubPort() const { return videohub; }
    quint16 controlPort() const { return control; }
    quint16 webPort() const { return web; }
    QString localSocketPath() const { return localSocket; }
    QString log() { return output(); }

private:
    quint16 videohub = 0;
    quint16 control = 0;
    quint16 web = 0;
    QString localSocket;
};
