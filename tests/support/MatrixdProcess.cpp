#include "MatrixdProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

constexpr int StopWaitMs = 5000;
constexpr int PollMs = 20;

} // namespace

MatrixdProcess::MatrixdProcess(const QStringList &arguments, const QString &runtimeDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    process.setProcessEnvironment(env);
    process.setProgram(programPath());
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
}

MatrixdProcess::~MatrixdProcess()
{
    if (process.state() != QProcess::NotRunning && !stop()) {
        process.kill();
        process.waitForFinished(StopWaitMs);
    }
}

QString MatrixdProcess::programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/matrixd");
}

QStringList MatrixdProcess::testArguments(quint16 devicePort, const QString &workDir)
{
    return {QStringLiteral("--tcp"), QStringLiteral("127.0.0.1:%1").arg(devicePort), QStringLiteral("--workdir"), workDir,
            QStringLiteral("--videohub-port"), QStringLiteral("0"), QStringLiteral("--control-port"), QStringLiteral("0"),
            QStringLiteral("--poll-seconds"), QStringLiteral("0")};
}

bool MatrixdProcess::waitForListening(int timeoutMs)
{
    static const QRegularExpression line(QStringLiteral("listening on [^\\n]*:(\\d+) \\(Videohub\\), [^\\n]*:(\\d+) \\(control\\)"));
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QRegularExpressionMatch match = line.match(log());
        if (match.hasMatch()) {
            videohub = match.captured(1).toUShort();
            control = match.captured(2).toUShort();
            return true;
        }
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        waitForMoreOutput();
    }
}

QString MatrixdProcess::expectNext(const QRegularExpression &pattern, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QRegularExpressionMatch match = pattern.match(log(), cursor);
        if (match.hasMatch()) {
            cursor = match.capturedEnd();
            return match.captured();
        }
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return QString();
        waitForMoreOutput();
    }
}

QString MatrixdProcess::log()
{
    seen += QString::fromLocal8Bit(process.readAll());
    return seen;
}

bool MatrixdProcess::stop()
{
    process.terminate();
    return process.waitForFinished(StopWaitMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// The test's own clients go on working meanwhile.
void MatrixdProcess::waitForMoreOutput()
{
    QEventLoop loop;
    QTimer::singleShot(PollMs, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
    loop.exec();
}
