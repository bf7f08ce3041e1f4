#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// A program a suite starts beside the code under test, its output read as it comes. Every wait
// here keeps the event loop turning, so the caller's links and clients go on working meanwhile.
// The program is ended (SIGTERM, then killed if it hangs) when this goes away.
class WatchedProgram
{
public:
    virtual ~WatchedProgram();

    // Waits until the output read so far matches the pattern (0: the program's usual wait).
    bool waitForOutput(const QRegularExpression &pattern, int timeoutMs = 0);
    // Waits for the pattern in the output after the previous match of this call, so successive
    // calls follow the program's lines in order. Returns the matched text, empty on timeout.
    QString expectNext(const QRegularExpression &pattern, int timeoutMs = 0);
    // The output that follows the previous match of expectNext.
    QString unread();
    QString output();
    // The running program's id (for its /proc figures); 0 when it is not running.
    qint64 processId() const { return process.processId(); }
    // Asks the program to end and waits; true when it ended normally with exit code 0.
    bool stop();
    // Ends the program at once, as a crash or a pulled plug does: nothing is cleaned up.
    void kill();

protected:
    explicit WatchedProgram(int usualWaitMs) : usualWaitMs(usualWaitMs) {}
    // channels: what output() reads (standard output alone, or merged with standard error).
    void start(const QString &program, const QStringList &arguments, QProcess::ProcessChannelMode channels,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    QProcess process;

private:
    void waitForMoreOutput();
    int waitOf(int timeoutMs) const { return timeoutMs > 0 ? timeoutMs : usualWaitMs; }

    int usualWaitMs;
    QString seen;
    int cursor = 0; // where expectNext goes on
};
