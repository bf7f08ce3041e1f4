// Start-up of the real program to its first painted frame, and its peak memory, beside CuteCom
// (Debian's Qt serial terminal, a peer a newcomer compares the window with) and a bare Qt window of
// the same size built in this tree. All run as child processes, interleaved (program, CuteCom,
// bare window, program, ...), each in a fresh working directory and a fresh configuration folder
// (XDG_CONFIG_HOME), so each is a first start, on the same Qt platform. A probe plugin loaded into
// each reports when the first frame is painted and ends the program; the time counts from just
// before the child is made, the memory is the child's peak resident set (wait4's ru_maxrss).
// Without CuteCom installed (scripts/deps.sh --bench) its column is left out, and says so.
//
//   bench-startup [RUNS]   (default 31 runs of each, after one warm-up run of each)
#include "BenchStats.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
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
const char *const PeerProgram = "/usr/bin/cutecom";
const char *const ProbeKey = "firstpaintprobe";
// What the program loads from its working directory at start, as its start command provides.
const QStringList RunFiles = {QStringLiteral("Lang/zh_cn.qm"), QStringLiteral("Lang/zh_tw.qm"),
                              QStringLiteral("resource.dll"), QStringLiteral("logo.png")};

// One program the benchmark starts, and what it measured.
struct Subject
{
    QString label;
    QString path;
    bool withRunFiles = false;
    QVector<double> ms;
    QVector<double> kb;
};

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

StartUp startOnce(const Subject &subject)
{
    StartUp result;
    QTemporaryDir work;
    if (!work.isValid() || !prepareWorkDir(work.path(), subject.withRunFiles))
        return result;
    const QString report = work.filePath(QStringLiteral("first-paint.txt"));
    qputenv("BENCH_FIRST_PAINT_FILE", QFile::encodeName(report));
    // CuteCom keeps its settings there: an empty folder makes its start a first start too.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.filePath(QStringLiteral("config"))));

    rusage usage{};
    const qint64 started = monotonicNs();
    const bool exited = runChild(QFile::encodeName(subject.path), QFile::encodeName(work.path()), usage);
    QFile file(report);
    if (!exited || !file.open(QIODevice::ReadOnly))
        return result;
    const qint64 painted = file.readAll().trimmed().toLongLong(&result.ok);
    result.ms = double(painted - started) / 1e6;
    result.peakKb = double(usage.ru_maxrss);
    result.ok = result.ok && painted > started;
    return result;
}

QString column(const QString &text, int width)
{
    return QStringLiteral("%1").arg(text, width);
}

QString figure(double value, const char *unit)
{
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(unit));
}

QString ratioText(double value, double reference)
{
    return QStringLiteral("%1x").arg(ratio(value, reference), 0, 'f', 2);
}

// One line per figure: the program, each reference, the program's ratio to each, and whether the
// program meets its goal against the bare window and is ahead of the peer.
void printRow(const char *what, const QVector<double> &medians, const char *unit, double goal)
{
    QString line = QStringLiteral("%1").arg(QLatin1String(what), -22);
    for (double value : medians)
        line += column(figure(value, unit), 18);
    const double program = medians.first();
    const double bare = medians.last();
    for (int i = 1; i < medians.size(); ++i)
        line += column(ratioText(program, medians.at(i)), 12);
    line += column(QStringLiteral("%1x").arg(goal, 0, 'f', 2), 6)
            + column(QLatin1String(meets(ratio(program, bare), goal)), 5);
    if (medians.size() > 2) // ahead of the peer: below its figure
        line += column(QLatin1String(program < medians.at(1) ? "yes" : "NO"), 7);
    printLine(line);
}

void printHeader(const QVector<Subject> &subjects)
{
    QString line = QStringLiteral("%1").arg(QString(), -22);
    for (const Subject &subject : subjects)
        line += column(subject.label, 18);
    for (int i = 1; i < subjects.size(); ++i)
        line += column(QStringLiteral("to ") + subjects.at(i).label.section(QLatin1Char(' '), 0, 0), 12);
    line += column(QStringLiteral("goal"), 6) + column(QStringLiteral("met"), 5);
    if (subjects.size() > 2)
        line += column(QStringLiteral("ahead"), 7);
    printLine(line);
}

QVector<double> medians(const QVector<Subject> &subjects, QVector<double> Subject::*figures, double scale)
{
    QVector<double> result;
    for (const Subject &subject : subjects)
        result << median(subject.*figures) / scale;
    return result;
}

QVector<Subject> subjects()
{
    const QString built = runDir() + QLatin1Char('/');
    QVector<Subject> result;
    result << Subject{QLatin1String(Program), built + QLatin1String(Program), true, {}, {}};
    if (QFileInfo(QLatin1String(PeerProgram)).isExecutable())
        result << Subject{QStringLiteral("CuteCom"), QLatin1String(PeerProgram), false, {}, {}};
    else
        printLine(QStringLiteral("CuteCom is not installed (scripts/deps.sh --bench installs it): "
                                 "its column is left out"));
    result << Subject{QStringLiteral("bare window"), built + QLatin1String(BareWindow), false, {}, {}};
    return result;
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

    QVector<Subject> all = subjects();
    // The first start of each fills the file cache; it is not counted.
    for (const Subject &subject : all)
        startOnce(subject);

    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        QVector<StartUp> round;
        for (const Subject &subject : all)
            round << startOnce(subject);
        // A round counts only whole, so that every median comes from the same rounds.
        if (std::any_of(round.cbegin(), round.cend(), [](const StartUp &s) { return !s.ok; })) {
            ++failures;
            continue;
        }
        for (int s = 0; s < all.size(); ++s) {
            all[s].ms << round.at(s).ms;
            all[s].kb << round.at(s).peakKb;
        }
    }
    if (all.first().ms.isEmpty()) {
        printLine(QStringLiteral("start-up: no round reported every first frame"));
        return 1;
    }

    printLine(QStringLiteral("Start-up to the first painted frame, platform %1, %2 interleaved runs "
                             "of each (%3 rounds failed), medians")
                  .arg(QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM")))
                  .arg(all.first().ms.size())
                  .arg(failures));
    printHeader(all);
    printRow("time to first frame", medians(all, &Subject::ms, 1.0), "ms", TimeGoal);
    printRow("peak memory (max RSS)", medians(all, &Subject::kb, 1024.0), "MiB", MemoryGoal);
    return failures == runs ? 1 : 0;
}
