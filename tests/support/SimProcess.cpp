#include "SimProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

namespace {

constexpr int StopWaitMs = 5000;
constexpr int PollMs = 20;
// The simulator plays a device that runs on a processor of its own: on a loaded machine it must
// not wait its turn behind the programs under test. It tells texts apart by the pause the sender
// leaves after each; run late, it would find two texts sent 100 ms apart in one read, run together.
constexpr int SimulatorNice = -10;

} // namespace

SimProcess::SimProcess(const QStringList &arguments)
{
    process.setProgram(programPath());
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    // Only a privileged test run may raise it; elsewhere it keeps the tests' own priority.
    if (process.waitForStarted())
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(process.processId()), SimulatorNice);
}

SimProcess::~SimProcess()
{
    if (process.state() != QProcess::NotRunning && !stop()) {
        process.kill();
        process.waitForFinished(StopWaitMs);
    }
}

QString SimProcess::programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/matrix-sim");
}

QString SimProcess::output()
{
    seen += QString::fromLocal8Bit(process.readAllStandardOutput());
    return seen;
}

bool SimProcess::waitForOutput(const QRegularExpression &pattern, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!pattern.match(output()).hasMatch()) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        waitForMoreOutput();
    }
    return true;
}

QString SimProcess::expectNext(const QRegularExpression &pattern, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QRegularExpressionMatch match = pattern.match(output(), cursor);
        if (match.hasMatch()) {
            cursor = match.capturedEnd();
            return match.captured();
        }
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return QString();
        waitForMoreOutput();
    }
}

// The caller's objects go on working meanwhile: a link that is to send what the simulator is
// awaited for sends it from the event loop, so a blocking wait here would wait for nothing.
void SimProcess::waitForMoreOutput()
{
    QEventLoop loop;
    QTimer::singleShot(PollMs, &loop, &QEventLoop::quit);
    // The connections go with the loop.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    loop.exec();
}

QString SimProcess::unread()
{
    return output().mid(cursor);
}

bool SimProcess::waitForListening(int timeoutMs)
{
    const QRegularExpression listening(QStringLiteral("listening on TCP \\S+:(\\d+)"));
    if (!waitForOutput(listening, timeoutMs))
        return false;
    listenPort = static_cast<quint16>(listening.match(seen).captured(1).toUInt());
    // The simulator listens before it makes its serial line: a test that opens the line right
    // away must not find the path missing.
    if (process.arguments().contains(QStringLiteral("--pty"))
        && !waitForOutput(QRegularExpression(QStringLiteral("serial line at ")), timeoutMs))
        return false;
    return listenPort != 0;
}

bool SimProcess::stop()
{
    if (process.state() == QProcess::NotRunning)
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    process.terminate();
    if (!process.waitForFinished(StopWaitMs))
        return false;
    output();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void SimProcess::kill()
{
    process.kill();
    process.waitForFinished(StopWaitMs);
    output();
}
