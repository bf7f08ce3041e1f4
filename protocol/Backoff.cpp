/*
 * Keeps a current wait that is set back to the first or doubled up to the longest; steps walks a
 * copy, so this one's current wait is left as it was.
 */
#include "Backoff.h"

#include <QtGlobal>

int Backoff::restart()
{
    current = first;
    return current;
}

int Backoff::lengthen()
{
    current = qMin(current * 2, longest);
    return current;
}

QVector<int> Backoff::steps() const
{
    Backoff walk(first, longest);
    QVector<int> waits{walk.restart()};
    // With 1000 and 10000 this gives 1000, 2000, 4000, 8000, 10000; a first of 0 stops at once
    // with just 0.
    while (waits.last() > 0 && waits.last() < longest)
        waits.append(walk.lengthen());
    return waits;
}
