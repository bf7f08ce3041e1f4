// The debug console's cost per logged command as its log grows: the time the console takes to
// log one command and paint it, around 1 000, 10 000 and 100 000 logged commands, and the memory
// the log holds per command. The console is driven through its slot, as the adapter's sendData
// signal drives it, with the commands the panels send (a route frame in hex, a text command).
//
//   bench-console [SAMPLES]   (default 9 samples of 100 commands around each size)
#include "BenchStats.h"
#include "ScratchDir.h"
#include "panels/CDebugerFrame.h"
#include "protocol/CommandBuilder.h"
#include "protocol/HexText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cstdlib>
#include <unistd.h>

using namespace BenchStats;

namespace {

constexpr int DefaultSamples = 9;
constexpr int SampleCommands = 100;
constexpr int PaintEvery = 100; // while filling, the window repaints now and then, as between clicks
constexpr double GrowthGoal = 2.0;
constexpr int ConsoleWidth = 780; // the main window's width, the strip's usual height
constexpr int ConsoleHeight = 200;
const QList<int> Sizes = {1000, 10000, 100000};

double residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024.0 : 0.0;
}

class ConsoleBench
{
public:
    ConsoleBench();
    bool isReady() const { return ready; }
    // Logs commands until the log holds count of them.
    void fillTo(int count);
    // Microseconds to log one command and paint it, over the next SampleCommands commands.
    double sampleMicroseconds();
    int logged() const { return count; }

private:
    void logOne();

    CDebugerFrame console;
    QStringList commands;
    int count = 0;
    bool ready = false;
};

ConsoleBench::ConsoleBench()
{
    const CommandBuilder builder;
    QMap<int, int> routes;
    for (int k = 0; k < CommandBuilder::OutputCount; ++k)
        routes.insert(k, k % 4);
    commands << HexText::toHexString(builder.routeTableFrame(routes))
             << builder.netCardQueryCommand();
    console.resize(ConsoleWidth, ConsoleHeight);
    console.show();
    ready = QTest::qWaitForWindowExposed(&console);
}

void ConsoleBench::logOne()
{
    console.onDataSending(commands.at(count % commands.size()));
    ++count;
}

void ConsoleBench::fillTo(int target)
{
    while (count < target) {
        logOne();
        if (count % PaintEvery == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

double ConsoleBench::sampleMicroseconds()
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < SampleCommands; ++i) {
        logOne();
        QCoreApplication::processEvents();
    }
    return double(timer.nsecsElapsed()) / 1000.0 / SampleCommands;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : DefaultSamples;

    ScratchDir dir;
    ConsoleBench bench;
    if (!bench.isReady()) {
        printLine(QStringLiteral("console: the window was not shown"));
        return 1;
    }
    const double baseKb = residentKb();

    printLine(QStringLiteral("Debug console, time to log and paint one command (median of %1 x %2 "
                             "commands around the size) and log memory per command")
                  .arg(samples)
                  .arg(SampleCommands));
    printLine(QStringLiteral("%1 %2 %3 %4")
                  .arg(QStringLiteral("logged commands"), 16)
                  .arg(QStringLiteral("time/command"), 14)
                  .arg(QStringLiteral("growth"), 8)
                  .arg(QStringLiteral("memory/command"), 16));
    double firstUs = 0.0;
    double worstGrowth = 0.0;
    for (int size : Sizes) {
        // The samples sit around the size: half of them below it, half above.
        bench.fillTo(size - samples * SampleCommands / 2);
        QVector<double> us;
        for (int s = 0; s < samples; ++s)
            us << bench.sampleMicroseconds();
        const double perCommandUs = median(us);
        if (firstUs == 0.0)
            firstUs = perCommandUs;
        const double growth = ratio(perCommandUs, firstUs);
        worstGrowth = std::max(worstGrowth, growth);
        const double bytesPerCommand = (residentKb() - baseKb) * 1024.0 / bench.logged();
        printLine(QStringLiteral("%1 %2 %3 %4")
                      .arg(size, 16)
                      .arg(QStringLiteral("%1 us").arg(perCommandUs, 0, 'f', 1), 14)
                      .arg(QStringLiteral("%1x").arg(growth, 0, 'f', 2), 8)
                      .arg(QStringLiteral("%1 bytes").arg(bytesPerCommand, 0, 'f', 0), 16));
    }
    printLine(QStringLiteral("growth from %1 to %2 commands: %3x (goal %4x, met: %5)")
                  .arg(Sizes.first())
                  .arg(Sizes.last())
                  .arg(worstGrowth, 0, 'f', 2)
                  .arg(GrowthGoal, 0, 'f', 1)
                  .arg(QLatin1String(meets(worstGrowth, GrowthGoal))));
    return 0;
}
