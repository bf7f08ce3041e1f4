// Start-up of the real program to its first painted frame, and its peak memory, against a bare Qt
// window of the same size built in this tree. Both run as child processes, interleaved (program,
// bare window, program, ...), each in a fresh working directory, on the same Qt platform. A probe
// plugin loaded into both reports when the first frame is painted and ends the program; the time
// counts from just before the child is made, the memory is the child's peak resident set
// (wait4's ru_maxrss).
//
//   bench-startup [RUNS]   (default 31 runs of each, after one warm-up run of each)
#include "BenchStats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace BenchStats;

namespace {

constexpr int DefaultRuns = 31;
constexpr int RunTimeoutMs = 60000;
constexpr int PollMs = 5;
constexpr double TimeGoal = 1.3;
constexpr double MemoryGoal = 1.2;
const char *const Program = "matrix-controller";
const char *const BareWindow = "bench-bare-window";
const char *const ProbeKey = "firstpaintprobe";
// What the program loads from its working directory at start, as its start command provides.
const QStringList RunFiles = {QStringLiteral("Lang/zh_cn.qm"), QStringLiteral("Lang/zh_tw.qm"),
                              QStringLiteral("resource.dll"), QStringLiteral("logo.png")};

struct StartUp
{
    double ms = 0.0;
    double peakKb = 0.0;
    bool ok = false;
};

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

QString runDir()
{
    return QCoreApplication::applicationDirPath();
}

bool prepareWorkDir(const QString &dir, bool withRunFiles)
{
    if (!withRunFiles)
        return true;
    for (const QString &name : RunFiles) {
        QDir(dir).mkpath(QFileInfo(name).path());
        if (!QFile::copy(runDir() + QLatin1Char('/') + name, dir + QLatin1Char('/') + name))
            return false;
    }
    return true;
}

// Runs the program in workDir with its output discarded; ends it if it outlives the timeout.
bool runChild(const QByteArray &program, const QByteArray &workDir, rusage &usage)
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (chdir(workDir.constData()) != 0)
            _exit(127);
        execl(program.constData(), program.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    for (int waited = 0;; waited += PollMs) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (waited >= RunTimeoutMs) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            return false;
        }
        usleep(PollMs * 1000);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

StartUp startOnce(const char *program, bool withRunFiles)
{
    StartUp result;
    QTemporaryDir work;
    if (!work.isValid() || !prepareWorkDir(work.path(), withRunFiles))
        return result;
    const QString report = work.filePath(QStringLiteral("first-paint.txt"));
    qputenv("BENCH_FIRST_PAINT_FILE", QFile::encodeName(report));

    rusage usage{};
    const qint64 started = monotonicNs();
    const bool exited = runChild(QFile::encodeName(runDir() + QLatin1Char('/') + QLatin1String(program)),
                                 QFile::encodeName(work.path()), usage);
    QFile file(report);
    if (!exited || !file.open(QIODevice::ReadOnly))
        return result;
    const qint64 painted = file.readAll().trimmed().toLongLong(&result.ok);
    result.ms = double(painted - started) / 1e6;
    result.peakKb = double(usage.ru_maxrss);
    result.ok = result.ok && painted > started;
    return result;
}

void printRow(const char *what, double program, double bare, const char *unit, double goal)
{
    const double r = ratio(program, bare);
    printLine(QStringLiteral("%1 %2 %3 %4 %5 %6")
                  .arg(QLatin1String(what), -22)
                  .arg(QStringLiteral("%1 %2").arg(program, 0, 'f', 1).arg(QLatin1String(unit)), 18)
                  .arg(QStringLiteral("%1 %2").arg(bare, 0, 'f', 1).arg(QLatin1String(unit)), 14)
                  .arg(QStringLiteral("%1x").arg(r, 0, 'f', 2), 7)
                  .arg(QStringLiteral("%1x").arg(goal, 0, 'f', 2), 6)
                  .arg(QLatin1String(meets(r, goal)), 5));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultRuns;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_PLUGIN_PATH", BENCH_PLUGIN_DIR);
    qputenv("QT_QPA_GENERIC_PLUGINS", ProbeKey);

    // The first start of each fills the file cache; it is not counted.
    startOnce(Program, true);
    startOnce(BareWindow, false);

    QVector<double> programMs, bareMs, programKb, bareKb;
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        const StartUp a = startOnce(Program, true);
        const StartUp b = startOnce(BareWindow, false);
        if (!a.ok || !b.ok) {
            ++failures;
            continue;
        }
        programMs << a.ms;
        bareMs << b.ms;
        programKb << a.peakKb;
        bareKb << b.peakKb;
    }
    if (programMs.isEmpty()) {
        printLine(QStringLiteral("start-up: no run reported its first frame"));
        return 1;
    }

    printLine(QStringLiteral("Start-up to the first painted frame, platform %1, %2 interleaved runs "
                             "of each (%3 failed), medians")
                  .arg(QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM")))
                  .arg(programMs.size())
                  .arg(failures));
    printLine(QStringLiteral("%1 %2 %3 %4 %5 %6")
                  .arg(QString(), -22)
                  .arg(QLatin1String(Program), 18)
                  .arg(QStringLiteral("bare window"), 14)
                  .arg(QStringLiteral("ratio"), 7)
                  .arg(QStringLiteral("goal"), 6)
                  .arg(QStringLiteral("met"), 5));
    printRow("time to first frame", median(programMs), median(bareMs), "ms", TimeGoal);
    printRow("peak memory (max RSS)", median(programKb) / 1024.0, median(bareKb) / 1024.0, "MiB",
             MemoryGoal);
    return failures == runs ? 1 : 0;
}
