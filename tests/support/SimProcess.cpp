#include "SimProcess.h"

#include <QCoreApplication>

#include <sys/resource.h>

namespace {

// The simulator plays a device that runs on a processor of its own: on a loaded machine it must
// not wait its turn behind the programs under test. It tells texts apart by the pause the sender
// leaves after each; run late, it would find two texts sent 100 ms apart in one read, run together.
constexpr int SimulatorNice = -10;

} // namespace

SimProcess::SimProcess(const QStringList &arguments) : WatchedProgram(WaitMs)
{
    start(programPath(), arguments, QProcess::ForwardedErrorChannel);
    // Only a privileged test run may raise it; elsewhere it keeps the tests' own priority.
    if (process.waitForStarted())
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(process.processId()), SimulatorNice);
}

QString SimProcess::programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/matrix-sim");
}

bool SimProcess::waitForListening(int timeoutMs)
{
    const QRegularExpression listening(QStringLiteral("listening on TCP \\S+:(\\d+)"));
    if (!waitForOutput(listening, timeoutMs))
        return false;
    listenPort = static_cast<quint16>(listening.match(output()).captured(1).toUInt());
    // The simulator listens before it makes its serial line: a test that opens the line right
    // away must not find the path missing.
    if (process.arguments().contains(QStringLiteral("--pty"))
        && !waitForOutput(QRegularExpression(QStringLiteral("serial line at ")), timeoutMs))
        return false;
    return listenPort != 0;
}
