#pragma once

#include "WatchedProgram.h"

// The simulated matrix switcher run as a program: matrix-sim from the run folder, where the
// tests are built too; what it prints on standard output is read as it comes.
class SimProcess : public WatchedProgram
{
public:
    static constexpr int WaitMs = 5000;

    explicit SimProcess(const QStringList &arguments);

    static QString programPath();

    // Waits for the line that tells where it listens and remembers the port; with --pty, also for
    // the serial line to be made.
    bool waitForListening(int timeoutMs = WaitMs);
    quint16 port() const { return listenPort; }

private:
    quint16 listenPort = 0;
};
