#pragma once

#include <QString>
#include <QVector>

#include <algorithm>
#include <cstdio>

// Figures of the benchmarks: medians of repeated samples, and the lines they print.
namespace BenchStats {

inline double median(QVector<double> samples)
{
    if (samples.isEmpty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const int mid = samples.size() / 2;
    return samples.size() % 2 ? samples.at(mid) : (samples.at(mid - 1) + samples.at(mid)) / 2.0;
}

inline double ratio(double measured, double reference)
{
    return reference > 0.0 ? measured / reference : 0.0;
}

// "yes" when the ratio is within the goal, so a reader sees at once which figures miss it.
inline const char *meets(double value, double goal)
{
    return value <= goal ? "yes" : "NO";
}

inline void printLine(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace BenchStats
