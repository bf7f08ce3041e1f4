#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What a program run to its end left behind. One that does not end within the time is killed and
// counts as not finished.
class ProgramRun
{
public:
    static constexpr int FinishWaitMs = 120000;

    // Starts the program and waits for its end.
    static ProgramRun run(const QString &program, const QStringList &arguments, const QString &workDir,
                          const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());
    // Waits for a started process to end and collects what it left.
    static ProgramRun finish(QProcess &process, int timeoutMs = FinishWaitMs);

    bool finished = false; // exited by itself, not killed and not crashed
    int exitCode = -1;
    QString out;
    QString err;
};
