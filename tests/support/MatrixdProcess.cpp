/*
 * Runs matrixd from the test binary's own folder with XDG_RUNTIME_DIR pointed at the given folder
 * and both output channels merged, then reads its listening line to learn the ports it chose.
 * testArguments() asks for port 0 on every listener, so waitForListening() must succeed before any
 * port accessor returns anything other than 0.
 */
#include "MatrixdProcess.h"

#include <QCoreApplication>

MatrixdProcess::MatrixdProcess(const QStringList &arguments, const QString &runtimeDir) : WatchedProgram(WaitMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only this variable differs from the test's own environment.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    start(programPath(), arguments, QProcess::MergedChannels, env);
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
    // The whole line, up to its end: the web port and the local socket come after the control port.
    static const QRegularExpression line(
        QStringLiteral("listening on [^\\n]*:(\\d+) \\(Videohub\\), [^\\n]*:(\\d+) \\(control\\)[^\\n]*\\n"));
    if (!waitForOutput(line, timeoutMs))
        return false;
    static const QRegularExpression webPart(QStringLiteral(":(\\d+) \\(web\\)"));
    static const QRegularExpression localPart(QStringLiteral(" (\\S+) \\(local control socket\\)"));
    // The line is matched again against the whole output to pull out its captures, because
    // waitForOutput() only reports whether it appeared.
    const QRegularExpressionMatch match = line.match(output());
    videohub = match.captured(1).toUShort();
    control = match.captured(2).toUShort();
    // These parts are searched only within the matched line; when one is missing, the port stays 0
    // or the path stays empty.
    web = webPart.match(match.captured()).captured(1).toUShort();
    localSocket = localPart.match(match.captured()).captured(1);
    return true;
}
