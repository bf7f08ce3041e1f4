/*
 * Runs a program under test and collects its standard output into a growing text, seen, while
 * waits turn the event loop. waitForOutput() searches all of that text each time, while
 * expectNext() searches only past a cursor that it moves beyond each match, so successive
 * expectNext calls take lines in order. The destructor terminates a program that is still running
 * and kills it if that fails.
 */
#include "WatchedProgram.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

constexpr int StopWaitMs = 5000;
constexpr int PollMs = 20;

} // namespace

WatchedProgram::~WatchedProgram()
{
    if (process.state() != QProcess::NotRunning && !stop()) {
        process.kill();
        process.waitForFinished(StopWaitMs);
    }
}

void WatchedProgram::start(const QString &program, const QStringList &arguments,
                           QProcess::ProcessChannelMode channels, const QProcessEnvironment &environment)
{
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(channels);
    process.start();
}

QString WatchedProgram::output()
{
    seen += QString::fromLocal8Bit(process.readAllStandardOutput());
    return seen;
}

QString WatchedProgram::unread()
{
    return output().mid(cursor);
}

bool WatchedProgram::waitForOutput(const QRegularExpression &pattern, int timeoutMs)
{
    const QDeadlineTimer deadline(waitOf(timeoutMs));
    while (!pattern.match(output()).hasMatch()) {
        // A program that has ended gives up at once instead of waiting out the deadline; its last
        // output was already read by output() above.
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        waitForMoreOutput();
    }
    return true;
}

QString WatchedProgram::expectNext(const QRegularExpression &pattern, int timeoutMs)
{
    const QDeadlineTimer deadline(waitOf(timeoutMs));
    for (;;) {
        const QRegularExpressionMatch match = pattern.match(output(), cursor);
        if (match.hasMatch()) {
            // Example: with seen "a\nready\n" and cursor 0, matching "ready" sets the cursor to 7,
            // so the same line is not matched again.
            cursor = match.capturedEnd();
            return match.captured();
        }
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return QString();
        waitForMoreOutput();
    }
}

// A blocking wait here would wait for nothing: a link that is to send what the program is awaited
// for sends it from the event loop.
void WatchedProgram::waitForMoreOutput()
{
    QEventLoop loop;
    // Returns after at most PollMs, or sooner on new output or on exit.
    QTimer::singleShot(PollMs, &loop, &QEventLoop::quit);
    // The connections go with the loop.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    loop.exec();
}

bool WatchedProgram::stop()
{
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(StopWaitMs))
            return false;
    }
    // Reads what was left in the pipe before the exit is judged, so output() still holds the
    // program's last lines.
    output();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void WatchedProgram::kill()
{
    process.kill();
    process.waitForFinished(StopWaitMs);
    output();
}
