/*
 * Runs the holder's reconnect timer on a growing back-off and counts the bytes still owed by an
 * answer that was given up on.
 */
#include "HeldLink.h"

#include "DeviceLink.h"

#include <QTimer>

HeldLink::HeldLink(DeviceLink *link, QObject *parent)
    : QObject(parent), transport(link), retry(new QTimer(this))
{
    // Parenting the transport makes it get deleted along with this holder.
    transport->setParent(this);
    status.kind = link->kind();
    retry->setSingleShot(true);
    connect(retry, &QTimer::timeout, this, &HeldLink::retryDue);
}

void HeldLink::retrySoon(bool first)
{
    // Waits grow 1000, 2000, 4000, 8000, then stay at 10000.
    retry->start(first ? retryDelays.restart() : retryDelays.lengthen());
}

void HeldLink::retryAfter(int ms)
{
    retry->start(ms);
}

void HeldLink::stopRetrying()
{
    retry->stop();
    statusDue = false;
    retryDelays.restart();
}

void HeldLink::oweReply(int size, int ms)
{
    // A deadline of 0 or less owes nothing.
    owedBytes = ms > 0 ? size : 0;
    owedUntil.setRemainingTime(qMax(ms, 0));
}

int HeldLink::takeOwed(int count)
{
    if (owedBytes == 0 || owedUntil.hasExpired()) {
        owedBytes = 0;
        return 0;
    }
    // With 12 owed, 5 arriving are all taken and 7 stay owed, while 20 arriving take only 12.
    const int taken = qMin(owedBytes, count);
    owedBytes -= taken;
    return taken;
}
