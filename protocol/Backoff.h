#pragma once

#include <QVector>

// The waits between tries to reach something that is not there (a device, the service): the
// first, then twice the last, up to the longest. Every retry of the system walks these steps, each
// with its own first and longest.
class Backoff
{
public:
    constexpr Backoff(int firstMs, int longestMs) : first(firstMs), longest(longestMs), current(firstMs) {}

    constexpr int firstMs() const { return first; }
    constexpr int longestMs() const { return longest; }

    // The wait before the next try: the first again, or twice the last up to the longest.
    int restart();
    int lengthen();

    // Every wait from the first to the longest, in order; after them the longest repeats.
    QVector<int> steps() const;

private:
    int first;
    int longest;
    int current;
};
