/*
 * Brings a program run to its end and gathers its exit code and both output streams; run() starts
 * the program and hands it to finish(), which kills whatever overruns its wait.
 */
#include "ProgramRun.h"

ProgramRun ProgramRun::run(const QString &program, const QStringList &arguments, const QString &workDir,
                           const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workDir);
    process.start(program, arguments);
    return finish(process);
}

ProgramRun ProgramRun::finish(QProcess &process, int timeoutMs)
{
    ProgramRun r;
    // A crash also ends the wait but still counts as not finished.
    r.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!r.finished) {
        process.kill();
        process.waitForFinished();
    }
    r.exitCode = process.exitCode();
    r.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(process.readAllStandardError());
    return r;
}
