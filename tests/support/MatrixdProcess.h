#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The shared device service run as a program: matrixd from the run folder, its log (standard
// error) read as it comes. Started with port 0 for its listeners, it says which ports it took.
// It is ended (SIGTERM, then killed if it hangs) when this goes away.
class MatrixdProcess
{
public:
    static constexpr int WaitMs = 15000;

    // runtimeDir stands for $XDG_RUNTIME_DIR, where it makes its local socket.
    MatrixdProcess(const QStringList &arguments, const QString &runtimeDir);
    ~MatrixdProcess();

    static QString programPath();
    // The arguments for a device at 127.0.0.1:devicePort, run in workDir, every listener on a free
    // loopback port and no reading back while idle (suites read back when they mean to).
    static QStringList testArguments(quint16 devicePort, const QString &workDir);

    // Waits for the line naming where it listens; remembers the ports.
    bool waitForListening(int timeoutMs = WaitMs);
    quint16 videohubPort() const { return videohub; }
    quint16 controlPort() const { return control; }
    // Waits for the pattern in the log after the previous match of this call; the match, or empty.
    QString expectNext(const QRegularExpression &pattern, int timeoutMs = WaitMs);
    QString log();
    bool stop();

private:
    void waitForMoreOutput();

    QProcess process;
    QString seen;
    int cursor = 0;
    quint16 videohub = 0;
    quint16 control = 0;
};
