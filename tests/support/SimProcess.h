#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The simulated matrix switcher run as a program: matrix-sim from the run folder, where the
// tests are built too. It is ended (SIGTERM, then killed if it hangs) when this goes away.
class SimProcess
{
public:
    explicit SimProcess(const QStringList &arguments);
    ~SimProcess();

    static QString programPath();

    // Waits for the line that tells where it listens and remembers the port; with --pty, also for
    // the serial line to be made.
    bool waitForListening(int timeoutMs = 5000);
    quint16 port() const { return listenPort; }
    // Waits until the standard output read so far matches the pattern. Every wait here keeps the
    // event loop turning.
    bool waitForOutput(const QRegularExpression &pattern, int timeoutMs = 5000);
    // Waits for the pattern in the output after the previous match of this call, so successive
    // calls follow the simulator's lines in order. Returns the matched text, empty on timeout.
    QString expectNext(const QRegularExpression &pattern, int timeoutMs = 5000);
    // The output that follows the previous match of expectNext.
    QString unread();
    QString output();
    // Asks the program to end and waits; true when it ended normally with exit code 0.
    bool stop();
    // Ends the program at once, as a crash or a pulled plug does: nothing is cleaned up.
    void kill();

private:
    void waitForMoreOutput();

    QProcess process;
    QString seen;
    quint16 listenPort = 0;
    int cursor = 0; // where expectNext goes on
};
